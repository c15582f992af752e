// pdf.js's own data files, shipped with the page: the decoders of JPEG 2000 and JBIG2 images,
// the colour management of images with an ICC profile (qcms), the standard fonts a PDF may use
// without embedding them, and the predefined CMaps. The build copies them from pdfjs-dist into
// the page's files (vite.config.ts); nothing is fetched from outside. Only what the renderer reads
// with the options it is given (pdf_document.ts): not the decoders' JavaScript fallbacks, which
// it never loads.

export interface RendererDataFolder {
  /** The folder in pdfjs-dist and, under `RENDERER_DATA_ROOT`, among the page's files. */
  folder: string;
  files: RegExp;
}

export const RENDERER_DATA_ROOT = '/pdfjs/';

export const RENDERER_DATA = {
  wasm: { folder: 'wasm', files: /^(openjpeg|jbig2|qcms_bg)\.wasm$/ },
  standardFonts: { folder: 'standard_fonts', files: /\.(pfb|ttf)$/ },
  cMaps: { folder: 'cmaps', files: /\.bcmap$/ },
} as const satisfies Record<string, RendererDataFolder>;
