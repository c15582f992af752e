// Opening a PDF with pdf.js. A PDF is outside input: it may not run code (no eval, no XFA, no
// scripting) and may not make the renderer fetch anything. No font, CMap or decoder URL is
// given, so fonts a PDF does not embed are drawn with the system's fonts.
import {
  getDocument,
  VerbosityLevel,
  type PageViewport,
  type PDFDocumentProxy,
  type PDFPageProxy,
} from 'pdfjs-dist/legacy/build/pdf.mjs';
import { errorText } from '../../bridge/errors';

export type PdfDocument = PDFDocumentProxy;
export type PdfPage = PDFPageProxy;
export type PdfViewport = PageViewport;

export async function openPdf(bytes: Uint8Array): Promise<PdfDocument> {
  const task = getDocument({
    data: bytes,
    isEvalSupported: false,
    enableXfa: false,
    cMapUrl: undefined,
    standardFontDataUrl: undefined,
    wasmUrl: undefined,
    useWorkerFetch: false,
    stopAtErrors: false,
    // A damaged part of a page is drawn as well as it can be; its warnings would only fill the log.
    verbosity: VerbosityLevel.ERRORS,
  });
  try {
    return await task.promise;
  } catch (failure) {
    await task.destroy().catch(() => undefined);
    throw new Error(openFailureText(failure));
  }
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
