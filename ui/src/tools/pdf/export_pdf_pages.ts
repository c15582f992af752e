// One PDF's export: every chosen page drawn at the chosen resolution, encoded by the canvas and
// written by the core into a fresh pages folder, one page after the other.
import type { ServiceLayer } from '../../services/service_layer';
import { joinPath } from '../../shared/paths';
import { releaseNames } from '../naming/output_naming';
import type { CanvasMaker, PageCanvas } from './page_canvas';
import { openPdf, type PdfDocument, type PdfPage, type PdfViewport } from './pdf_document';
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
 * about 5 bytes a pixel (the canvas, the encoder's rows and output), more where the renderer
 * needs canvases of its own for transparency: 50 megapixels keep a page near 0.25 GB, while A4
 * and Legal at 600 DPI (35 and 43 megapixels) and A3 at 300 still fit. A 200 × 200 inch page
 * at 72 DPI (207 megapixels) is refused.
 */
export const MAX_PAGE_PIXELS = 50_000_000;

export const fitsPixelCap = (width: number, height: number) => width * height <= MAX_PAGE_PIXELS;

/** Writes the chosen pages and gives the list holding the pages folder. */
export async function exportPdfPages(
  services: PdfServices,
  makeCanvas: CanvasMaker,
  pdfPath: string,
  settings: PdfExportSettings,
  progress: ProgressReport,
): Promise<string[]> {
  const document = await openPdf(await services.readFile(pdfPath));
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
  // What the renderer said while opening the document or drawing earlier pages is not this page's.
  document.takeWarnings();
  const pdfPage = await document.getPage(page);
  try {
    const viewport = pdfPage.getViewport({ scale: settings.resolution / 72 });
    const width = wholePixels(viewport.width);
    const height = wholePixels(viewport.height);
    const tooLarge = new Error(
      `Pagina ${page} troppo grande a ${settings.resolution} DPI (${width} × ${height} pixel): ` +
        'scegli una risoluzione più bassa',
    );
    if (!fitsPixelCap(width, height)) throw tooLarge;
    const canvas = makeCanvas(width, height);
    if (!canvas) throw tooLarge;
    try {
      await draw(canvas, pdfPage, viewport, settings, width, height);
      const leftOut = document.takeWarnings().find(leavesPartOut);
      if (leftOut) throw new Error(pageFailureText(page, leftOut));
      const bytes = await encode(canvas, settings);
      if (bytes.type === IMAGE_TYPES[settings.format]) {
        await services.writeFile(target, bytes.bytes);
      } else {
        await convertThroughPng(services, bytes.bytes, target, settings);
      }
    } finally {
      canvas.release();
    }
  } finally {
    pdfPage.cleanup();
  }
}

async function draw(
  canvas: PageCanvas,
  pdfPage: PdfPage,
  viewport: PdfViewport,
  settings: PdfExportSettings,
  width: number,
  height: number,
): Promise<void> {
  if (settings.format === 'jpg') {
    canvas.context.fillStyle = '#fff';
    canvas.context.fillRect(0, 0, width, height);
  }
  await pdfPage.render({ canvas: null, canvasContext: canvas.context, viewport }).promise;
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
