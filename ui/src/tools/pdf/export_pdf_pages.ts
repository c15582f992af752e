// One PDF's export: every chosen page drawn at the chosen resolution, encoded by the canvas and
// written by the core into a fresh pages folder, one page after the other, each drawn in its turn
// among the pages of every export running (page_turns.ts).
import type { ServiceLayer } from '../../services/service_layer';
import { joinPath } from '../../shared/paths';
import { releaseNames } from '../naming/output_naming';
import type { CanvasMaker, EncodedImage, PageCanvas } from './page_canvas';
import { inPageTurn } from './page_turns';
import { ANNOTATION_MODE, openPdf, type PdfDocument, type PdfPage, type PdfViewport } from './pdf_document';
import { parsePageRanges } from './page_ranges';
import { leavesPartOut } from './renderer_warnings';
import { IMAGE_TYPES, pageFilePath, type PdfExportSettings } from './pdf_settings';

export type PdfServices = Pick<
  ServiceLayer,
  'readFile' | 'pdfFolder' | 'writeFile' | 'tempDir' | 'convertImageFile' | 'removePath'
>;

export type ProgressReport = (fraction: number, message?: string) => void;

/**
 * The most pixels a page's canvas may have. Drawing and encoding a page cost the web process
 * about 5 bytes a pixel (the canvas, the encoder's rows and output), plus a band's canvases for
 * transparency (below): a heavy A3 page at 600 DPI peaks near 0.6 GB above the idle process.
 * Every common paper size fits at 600 DPI, up to A3 and Tabloid (69.6 and 67.3 megapixels); a
 * 200 × 200 inch page at 72 DPI (207 megapixels) is refused.
 */
export const MAX_PAGE_PIXELS = 70_000_000;

export const fitsPixelCap = (width: number, height: number) => width * height <= MAX_PAGE_PIXELS;

/**
 * The most pixels the renderer draws on at once. It draws transparency groups and soft masks on
 * canvases of their own, up to the size of the canvas it draws on (three of them for a soft mask
 * over the page); a larger page is drawn in bands of this size, each copied onto its canvas, so
 * that those canvases cost a band's pixels, not the page's.
 */
export const BAND_PIXELS = 20_000_000;

/** Writes the chosen pages and gives the list holding the pages folder. */
export async function exportPdfPages(
  services: PdfServices,
  makeCanvas: CanvasMaker,
  pdfPath: string,
  settings: PdfExportSettings,
  progress: ProgressReport,
): Promise<string[]> {
  const document = await openPdf(await services.readFile(pdfPath), makeCanvas);
  let folder: string | null = null;
  try {
    const pageCount = document.numPages;
    const pages = parsePageRanges(settings.pages, pageCount);
    if (pages.length === 0) throw new Error("Nessuna pagina valida nell'intervallo indicato");
    folder = await services.pdfFolder(pdfPath, settings.destination ?? '');
    for (const [at, page] of pages.entries()) {
      const target = pageFilePath(folder, pdfPath, page, pageCount, settings.format);
      await exportPage(services, makeCanvas, document, page, target, settings);
      progress((at + 1) / pages.length, `Pagina ${at + 1} di ${pages.length}`);
    }
    return [folder];
  } finally {
    releaseNames(folder);
    // The export's own outcome stands; a renderer that fails to shut down has nothing to add.
    await document.destroy().catch(() => undefined);
  }
}

/** A viewport side in whole pixels, rounded up; the product's float noise is not a pixel. */
export function wholePixels(size: number): number {
  return Math.ceil(Math.round(size * 1e6) / 1e6);
}

/**
 * A page's failure for what the renderer left out of it, on one line: the renderer's text may
 * hold line breaks and blank lines, and the job shows the last line of its error.
 */
export function pageFailureText(page: number, warning: string): string {
  return `Impossibile disegnare la pagina ${page}: ${warning}`.replace(/\s+/g, ' ').trim();
}

async function exportPage(
  services: PdfServices,
  makeCanvas: CanvasMaker,
  document: PdfDocument,
  page: number,
  target: string,
  settings: PdfExportSettings,
): Promise<void> {
  const image = await inPageTurn(() => drawnPage(makeCanvas, document, page, settings));
  if (image.type === IMAGE_TYPES[settings.format]) {
    await services.writeFile(target, image.bytes);
  } else {
    await convertThroughPng(services, image.bytes, target, settings);
  }
}

/** The page drawn and encoded; its canvas and what the renderer holds for it are given back. */
async function drawnPage(
  makeCanvas: CanvasMaker,
  document: PdfDocument,
  page: number,
  settings: PdfExportSettings,
): Promise<EncodedImage> {
  // What the renderer said while opening the document or drawing earlier pages is not this page's.
  document.takeWarnings();
  const pdfPage = await document.getPage(page);
  let drawn = false;
  try {
    const viewport = pdfPage.getViewport({ scale: settings.resolution / 72 });
    const width = wholePixels(viewport.width);
    const height = wholePixels(viewport.height);
    const tooLarge = new Error(
      `Pagina ${page} troppo grande a ${settings.resolution} DPI (${width} × ${height} pixel): ` +
        'scegli una risoluzione più bassa',
    );
    if (!fitsPixelCap(width, height)) throw tooLarge;
    const unseen = await document.prepareFields(pdfPage);
    if (unseen) throw new Error(pageFailureText(page, unseen));
    const canvas = makeCanvas(width, height);
    if (!canvas) throw tooLarge;
    // Once the renderer says it left something out, the page has failed: its drawing stops there,
    // and the renderer decodes no more for it.
    const stop = new AbortController();
    let leftOut = document.takeWarnings().find(leavesPartOut);
    const unwatch = document.watchWarnings((warning) => {
      if (leftOut === undefined && leavesPartOut(warning)) {
        leftOut = warning;
        stop.abort();
      }
    });
    try {
      if (leftOut === undefined) {
        await draw(canvas, makeCanvas, pdfPage, viewport, settings, stop.signal).catch((failure: unknown) => {
          if (leftOut === undefined) throw failure;
        });
      }
      if (leftOut !== undefined) throw new Error(pageFailureText(page, leftOut));
      const image = await encode(canvas, settings);
      drawn = true;
      return image;
    } finally {
      unwatch();
      canvas.release();
    }
  } finally {
    document.releasePage(pdfPage);
    // After a failed page the document goes at once, its worker with it, whatever that is still
    // decoding; cleaning up would wait for it. A failed clean-up leaves it to the document too.
    if (drawn) await document.cleanup().catch(() => undefined);
  }
}

async function draw(
  canvas: PageCanvas,
  makeCanvas: CanvasMaker,
  pdfPage: PdfPage,
  viewport: PdfViewport,
  settings: PdfExportSettings,
  signal: AbortSignal,
): Promise<void> {
  const { width, height } = canvas.context.canvas;
  if (settings.format === 'jpg') {
    canvas.context.fillStyle = '#fff';
    canvas.context.fillRect(0, 0, width, height);
  }
  const render = async (canvasContext: CanvasRenderingContext2D, transform?: number[]) => {
    signal.throwIfAborted();
    const task = pdfPage.render({ canvas: null, canvasContext, viewport, transform, annotationMode: ANNOTATION_MODE });
    const cancel = () => task.cancel();
    signal.addEventListener('abort', cancel);
    try {
      await task.promise;
    } finally {
      signal.removeEventListener('abort', cancel);
    }
  };
  const bandHeight = Math.max(1, Math.floor(BAND_PIXELS / width));
  if (bandHeight >= height) {
    await render(canvas.context);
    return;
  }
  const band = makeCanvas(width, bandHeight);
  if (!band) throw new Error('Rendering non riuscito');
  try {
    // Each band is the page moved up by whole pixels, so that its pixels fall on the page's.
    for (let top = 0; top < height; top += bandHeight) {
      await render(band.context, [1, 0, 0, 1, 0, -top]);
      canvas.context.drawImage(band.context.canvas, 0, top);
    }
  } finally {
    band.release();
  }
}

async function encode(canvas: PageCanvas, settings: PdfExportSettings) {
  const image = await canvas.encode(IMAGE_TYPES[settings.format], settings.quality / 100);
  if (!image || image.bytes.length === 0) throw new Error('Rendering non riuscito');
  return image;
}

/**
 * The web view gave PNG for a type it cannot encode: the core's image job turns that PNG into
 * the page's file. The temporary folder goes whatever the outcome.
 */
async function convertThroughPng(
  services: PdfServices,
  png: Uint8Array,
  target: string,
  settings: PdfExportSettings,
): Promise<void> {
  const temp = await services.tempDir('morfanto-pdf-');
  try {
    const source = joinPath(temp, 'pagina.png');
    await services.writeFile(source, png);
    await services.convertImageFile(source, target, settings.format, settings.quality);
  } finally {
    await services.removePath(temp).catch(() => undefined);
  }
}
