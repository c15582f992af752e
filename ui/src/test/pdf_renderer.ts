// pdf.js under Node, as the tests run it: the worker's code runs in the test's own thread (pdf.js's
// "fake worker"), its data files are read from pdfjs-dist, and its warnings reach the document as
// the window's worker sends them (worker_setup.ts), through the port of the fake worker, which
// bounds a page's images as the window's worker does.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { WorkerMessageHandler } from 'pdfjs-dist/legacy/build/pdf.worker.mjs';
import { rendererFilesAt, setRendererFiles } from '../tools/pdf/renderer_files';
import { boundPageImages, type WorkerPort } from '../tools/pdf/page_image_budget';
import { passOnWarnings, warningMessage } from '../tools/pdf/renderer_warnings';

let installed = false;

export function setNodeRendererFiles(): void {
  if (installed) return;
  installed = true;
  const require = createRequire(import.meta.url);
  const folder = (name: string) =>
    pathToFileURL(join(dirname(require.resolve('pdfjs-dist/package.json')), name)).href + '/';
  // The port of the document being worked on; the tests open one document at a time.
  let port: { postMessage(message: unknown): void } | null = null;
  (globalThis as { pdfjsWorker?: unknown }).pdfjsWorker = {
    WorkerMessageHandler: {
      setup(handler: unknown, workerPort: WorkerPort) {
        port = workerPort;
        boundPageImages(workerPort, (warning) => workerPort.postMessage(warningMessage(warning)));
        return WorkerMessageHandler.setup(handler, workerPort);
      },
    },
  };
  passOnWarnings((warning) => port?.postMessage(warningMessage(warning)));
  readFileUrls();
  setRendererFiles(
    rendererFilesAt(pathToFileURL(require.resolve('pdfjs-dist/legacy/build/pdf.worker.mjs')).href, folder),
  );
}

/**
 * The worker reads its data files as the web view lets it: with `fetch`, and the colour
 * management's module with a synchronous XMLHttpRequest. Node's `fetch` takes no file: URLs and
 * Node has no XMLHttpRequest: these read file: URLs from the disk, a missing file as a 404.
 */
function readFileUrls(): void {
  const fetchOther = globalThis.fetch;
  globalThis.fetch = (input, init) => {
    const url = input instanceof Request ? input.url : String(input);
    if (!url.startsWith('file:')) return fetchOther(input, init);
    const bytes = fileAt(url);
    return Promise.resolve(
      bytes ? new Response(bytes) : new Response(null, { status: 404, statusText: 'Not Found' }),
    );
  };
  class FileRequest {
    static readonly DONE = 4;
    readyState = 0;
    status = 0;
    response: ArrayBuffer | null = null;
    responseType = '';
    #url = '';
    open(_method: string, url: string) {
      this.#url = url;
    }
    send() {
      const bytes = fileAt(this.#url);
      this.readyState = FileRequest.DONE;
      this.status = bytes ? 200 : 404;
      this.response = bytes ? bytes.buffer : null;
    }
  }
  (globalThis as { XMLHttpRequest?: unknown }).XMLHttpRequest = FileRequest;
}

function fileAt(url: string): Uint8Array<ArrayBuffer> | null {
  try {
    return new Uint8Array(readFileSync(fileURLToPath(url)));
  } catch {
    return null;
  }
}
