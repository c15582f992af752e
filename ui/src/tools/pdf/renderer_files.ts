// Where the renderer finds its worker and its data files (renderer_data.ts). Set once before any
// document is opened: in the window from the embedded files, in the Node tests from pdfjs-dist.
import { GlobalWorkerOptions } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { RENDERER_DATA } from './renderer_data';

export interface RendererFiles {
  worker: string;
  /** Folders of the decoders, standard fonts and CMaps, each ending in "/", as the worker reaches them. */
  wasm: string;
  standardFonts: string;
  cMaps: string;
}

/** The worker and the data folders, each of these found by `dataFolder` from its folder's name. */
export function rendererFilesAt(worker: string, dataFolder: (folder: string) => string): RendererFiles {
  return {
    worker,
    wasm: dataFolder(RENDERER_DATA.wasm.folder),
    standardFonts: dataFolder(RENDERER_DATA.standardFonts.folder),
    cMaps: dataFolder(RENDERER_DATA.cMaps.folder),
  };
}

let chosen: RendererFiles | null = null;

export function setRendererFiles(files: RendererFiles): void {
  GlobalWorkerOptions.workerSrc = files.worker;
  chosen = files;
}

export function rendererFiles(): RendererFiles {
  if (!chosen) throw new Error('Il renderer dei PDF non è stato configurato');
  return chosen;
}
