// pdf.js under Node, as the tests run it: the worker's code runs in the test's own thread (pdf.js's
// "fake worker"), its data files are read from pdfjs-dist, and its warnings reach the document as
// the window's worker sends them (worker_warnings.ts), through the port of the fake worker.
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { WorkerMessageHandler } from 'pdfjs-dist/legacy/build/pdf.worker.mjs';
import { rendererFilesAt, setRendererFiles } from '../tools/pdf/renderer_files';
import { passOnWarnings, warningMessage } from '../tools/pdf/renderer_warnings';

let installed = false;

export function setNodeRendererFiles(): void {
  if (installed) return;
  installed = true;
  const require = createRequire(import.meta.url);
  const folder = (name: string) => join(dirname(require.resolve('pdfjs-dist/package.json')), name) + '/';
  // The port of the document being worked on; the tests open one document at a time.
  let port: { postMessage(message: unknown): void } | null = null;
  (globalThis as { pdfjsWorker?: unknown }).pdfjsWorker = {
    WorkerMessageHandler: {
      setup(handler: unknown, workerPort: { postMessage(message: unknown): void }) {
        port = workerPort;
        return WorkerMessageHandler.setup(handler, workerPort);
      },
    },
  };
  passOnWarnings((warning) => port?.postMessage(warningMessage(warning)));
  setRendererFiles(
    rendererFilesAt(pathToFileURL(require.resolve('pdfjs-dist/legacy/build/pdf.worker.mjs')).href, folder),
  );
}
