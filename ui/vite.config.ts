import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { RENDERER_DATA, RENDERER_DATA_ROOT } from './src/tools/pdf/renderer_data.ts';

const pdfjsFolder = dirname(createRequire(import.meta.url).resolve('pdfjs-dist/package.json'));

/** Copies pdf.js's data files that the renderer reads into the build, as renderer_data.ts lists. */
function pdfRendererData(): Plugin {
  return {
    name: 'pdf-renderer-data',
    apply: 'build',
    generateBundle() {
      for (const { folder, files } of Object.values(RENDERER_DATA)) {
        for (const name of readdirSync(join(pdfjsFolder, folder)).filter((file) => files.test(file))) {
          this.emitFile({
            type: 'asset',
            fileName: `${RENDERER_DATA_ROOT.slice(1)}${folder}/${name}`,
            source: readFileSync(join(pdfjsFolder, folder, name)),
          });
        }
      }
    },
  };
}

// The build gives the page, one script, one style sheet and the PDF renderer's worker under
// /assets/, and pdf.js's data files under /pdfjs/: the desktop build embeds that folder as it is.
export default defineConfig({
  plugins: [react(), pdfRendererData()],
  base: '/',
  publicDir: false,
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
    sourcemap: false,
    rolldownOptions: {
      output: {
        codeSplitting: false,
      },
    },
  },
  worker: {
    // A module worker, as pdf.js starts it; named .mjs like the worker pdf.js ships.
    format: 'es',
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].mjs',
      },
    },
  },
  test: {
    environment: 'happy-dom',
    // Some tests run the real core and ffmpeg: generous limits for a loaded machine (the whole
    // suite runs in parallel with the window's tests, one of which keeps every core busy).
    testTimeout: 180_000,
    hookTimeout: 180_000,
  },
});
