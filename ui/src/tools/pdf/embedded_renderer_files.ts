// The renderer's files among the page's own, as the build placed them: the worker bundled by
// Vite, pdf.js's data folders copied under RENDERER_DATA_ROOT (vite.config.ts).
import workerUrl from './renderer_worker?worker&url';
import { RENDERER_DATA, RENDERER_DATA_ROOT } from './renderer_data';
import { setRendererFiles } from './renderer_files';

const folderUrl = (folder: string) => `${RENDERER_DATA_ROOT}${folder}/`;

export function setEmbeddedRendererFiles(): void {
  setRendererFiles({
    worker: workerUrl,
    wasm: folderUrl(RENDERER_DATA.wasm.folder),
    standardFonts: folderUrl(RENDERER_DATA.standardFonts.folder),
    cMaps: folderUrl(RENDERER_DATA.cMaps.folder),
  });
}
