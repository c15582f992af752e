// What the PDF export is asked for, and the names and types that follow from it.
import { joinPath, withoutExtension, fileName } from '../../shared/paths';
import { fitName } from '../naming/name_length';

export type PdfFormat = 'png' | 'jpg' | 'webp';

export interface PdfExportSettings {
  format: PdfFormat;
  /** Dots per inch; the page is drawn at resolution / 72. */
  resolution: number;
  /** 30 to 100; the PNG encoder ignores it. */
  quality: number;
  /** Page-range text; blank for every page. */
  pages: string;
  /** The folder the pages folder goes into; null for beside the PDF. */
  destination: string | null;
}

export const PDF_FORMATS: readonly { value: PdfFormat; label: string }[] = [
  { value: 'png', label: 'PNG' },
  { value: 'jpg', label: 'JPEG' },
  { value: 'webp', label: 'WebP' },
];

export const PDF_RESOLUTIONS: readonly number[] = [72, 100, 150, 200, 300, 600];

export const defaultPdfSettings: PdfExportSettings = {
  format: 'png',
  resolution: 150,
  quality: 90,
  pages: '',
  destination: null,
};

export const IMAGE_TYPES: Record<PdfFormat, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  webp: 'image/webp',
};

/**
 * "<base>_pagina_<page>.<format>" in the folder, the page padded with zeros to the digits of the
 * page count, so that the files sort in page order; a long base is cut so that the name fits.
 */
export function pageFilePath(
  folder: string,
  pdfPath: string,
  page: number,
  pageCount: number,
  format: PdfFormat,
): string {
  const base = withoutExtension(fileName(pdfPath));
  const number = String(page).padStart(String(pageCount).length, '0');
  const ending = `_pagina_${number}.${format}`;
  return joinPath(folder, fitName(`${base}${ending}`, ending));
}
