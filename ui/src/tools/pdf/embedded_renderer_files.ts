// The renderer's files among the page's own, as the build placed them: the worker bundled by
// Vite, pdf.js's data folders copied under RENDERER_DATA_ROOT (vite.config.ts).
import workerUrl from './renderer_worker?worker&url';
import { RENDERER_DATA_ROOT } from './renderer_data';
import { rendererFilesAt, setRendererFiles } from './renderer_files';

export function setEmbeddedRendererFiles(): void {
  setRendererFiles(rendererFilesAt(workerUrl, (folder) => `${RENDERER_DATA_ROOT}${folder}/`));
}
