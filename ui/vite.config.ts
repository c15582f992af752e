import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The build must give exactly the page, one script and one style sheet under /assets/: the
// desktop build embeds that folder as it is.
export default defineConfig({
  plugins: [react()],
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
  test: {
    environment: 'happy-dom',
    // Some tests run the real core and ffmpeg: generous limits for a loaded machine (the whole
    // suite runs in parallel with the window's tests, one of which keeps every core busy).
    testTimeout: 180_000,
    hookTimeout: 180_000,
  },
});
