// Opening a PDF with pdf.js. A PDF is outside input: it may not run code (no eval, no XFA, no
// scripting) and may not make the renderer fetch anything but its own data files, which the page
// ships (renderer_data.ts). Each document has a worker of its own, whose warnings it keeps.
import {
  AnnotationMode,
  getDocument,
  PDFWorker,
  VerbosityLevel,
  type PageViewport,
  type PDFDocumentProxy,
  type PDFPageProxy,
} from 'pdfjs-dist/legacy/build/pdf.mjs';
import { errorText } from '../../bridge/errors';
import type { CanvasMaker } from './page_canvas';
import { canvasFactoryFor } from './renderer_canvases';
import { giveBack } from './pixel_buffers';
import { rendererFiles } from './renderer_files';
import { warningIn } from './renderer_warnings';
import { filterFactoryFor, SoftMaskFilters } from './soft_masks';
import { fieldValuesToDraw } from './unseen_annotations';

export type PdfPage = PDFPageProxy;
export type PdfViewport = PageViewport;

/** How pages are drawn: annotations from their appearance, or from the values `prepareFields` set. */
export const ANNOTATION_MODE = AnnotationMode.ENABLE_STORAGE;

export interface PdfDocument {
  readonly numPages: number;
  getPage(page: number): Promise<PdfPage>;
  /**
   * Readies the fields of the page whose values the PDF gives without their look, so that the
   * renderer draws them; gives what on the page it cannot draw, in the user's words, or null.
   */
  prepareFields(page: PdfPage): Promise<string | null>;
  /** Releases what the page holds once its drawing has ended, its images' pixels at once. */
  releasePage(page: PdfPage): void;
  /**
   * Gives back what the renderer keeps from the pages drawn so far: images it shares between
   * pages, fonts and their data, in the page and in the worker.
   */
  cleanup(): Promise<void>;
  /** The renderer's warnings since the last call, oldest first. */
  takeWarnings(): string[];
  /** Calls `listener` with each warning as it comes, besides keeping it, until the returned call. */
  watchWarnings(listener: (warning: string) => void): () => void;
  /** Ends the document and its worker. */
  destroy(): Promise<void>;
}

/**
 * The most pixels an image of the PDF may have; a larger one is left out, and its page fails.
 * Decoding and drawing an image cost the web process about 9 bytes a pixel (a Flate image) to 32
 * (JPEG 2000), measured on 25-megapixel images: at most about 1.4 GB here, against tens of GB
 * that a PDF can claim. Pages scanned at 600 DPI still fit, up to Legal (43 megapixels).
 */
export const MAX_IMAGE_PIXELS = 45_000_000;

/** The document of these bytes; the renderer makes the canvases it needs with `makeCanvas`. */
export async function openPdf(bytes: Uint8Array, makeCanvas: CanvasMaker): Promise<PdfDocument> {
  const files = rendererFiles();
  // The worker's warnings are read, not printed (renderer_warnings.ts); the page's own stay quiet.
  const worker = new PDFWorker({ verbosity: VerbosityLevel.WARNINGS });
  const warnings: string[] = [];
  const watchers = new Set<(warning: string) => void>();
  const softMasks = new SoftMaskFilters();
  const keep = (event: MessageEvent) => {
    const warning = warningIn(event.data);
    if (warning === null) return;
    warnings.push(warning);
    watchers.forEach((watcher) => watcher(warning));
  };
  let task: ReturnType<typeof getDocument> | null = null;
  try {
    await worker.promise;
    worker.port.addEventListener('message', keep);
    task = getDocument({
      data: bytes,
      worker,
      isEvalSupported: false,
      enableXfa: false,
      wasmUrl: files.wasm,
      standardFontDataUrl: files.standardFonts,
      cMapUrl: files.cMaps,
      cMapPacked: true,
      // The standard fonts come from the files above, alike on every machine, with their own
      // metrics; a missing font of another name is drawn with the web view's generic family.
      useSystemFonts: false,
      // The worker reads the data files itself: pdf.js loads its colour management only then
      // (without it, images with an ICC profile are drawn in their alternate colours).
      useWorkerFetch: true,
      maxImageSize: MAX_IMAGE_PIXELS,
      // Images reach the page as pixels and are drawn through canvases in main memory: as the
      // worker's bitmaps they cost twice as much and stay with the web process after the job.
      isOffscreenCanvasSupported: false,
      // The canvas has no filters: soft masks are applied by the renderer's canvases themselves.
      CanvasFactory: canvasFactoryFor(makeCanvas, softMasks),
      FilterFactory: filterFactoryFor(softMasks),
      // A damaged part of a page is drawn as well as it can be; what is left out shows in the
      // warnings.
      stopAtErrors: false,
      verbosity: VerbosityLevel.ERRORS,
    });
    const document: PDFDocumentProxy = await task.promise;
    return {
      numPages: document.numPages,
      getPage: (page) => document.getPage(page),
      async prepareFields(page) {
        const { values, leftOut } = fieldValuesToDraw(await page.getAnnotations({ intent: 'display' }));
        for (const [id, value] of values) document.annotationStorage.setValue(id, value);
        return leftOut;
      },
      releasePage(page) {
        for (const objects of [page.objs, page.commonObjs]) {
          for (const [, data] of objects as Iterable<[string, unknown]>) {
            const image = data as { width?: unknown; data?: unknown } | null;
            if (typeof image?.width === 'number' && ArrayBuffer.isView(image.data)) giveBack(image.data.buffer);
          }
        }
        page.cleanup();
      },
      cleanup: () => document.cleanup(),
      takeWarnings: () => warnings.splice(0),
      watchWarnings(listener) {
        watchers.add(listener);
        return () => watchers.delete(listener);
      },
      async destroy() {
        // The worker ends at once, with whatever it is still decoding for a page that failed;
        // the renderer's own farewell waits for its answer, so it is not awaited.
        void document.destroy().catch(() => undefined);
        close(worker, keep);
      },
    };
  } catch (failure) {
    await task?.destroy().catch(() => undefined);
    close(worker, keep);
    throw new Error(openFailureText(failure));
  }
}

function close(worker: PDFWorker, keep: (event: MessageEvent) => void): void {
  worker.port?.removeEventListener('message', keep);
  worker.destroy();
}

/** The user's text for a PDF that cannot be opened; other failures keep the renderer's text. */
function openFailureText(failure: unknown): string {
  const name = (failure as { name?: unknown } | null)?.name;
  if (name === 'PasswordException') return 'Il PDF è protetto da password: impossibile aprirlo';
  if (name === 'InvalidPDFException') {
    return `Il PDF è danneggiato o non è un PDF valido (${errorText(failure)})`;
  }
  return errorText(failure);
}
