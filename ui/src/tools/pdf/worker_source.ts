// The renderer's worker script is one of the embedded front-end files; the build names it and
// this tells the renderer where it is. Set once when the interface's script loads.
import { GlobalWorkerOptions } from 'pdfjs-dist/legacy/build/pdf.mjs';
import workerUrl from 'pdfjs-dist/legacy/build/pdf.worker.min.mjs?url';

export function setPdfWorkerSource(): void {
  GlobalWorkerOptions.workerSrc = workerUrl;
}
