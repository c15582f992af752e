// pdf.js tells what it left out of a page (an image it could not decode, or would not for its
// size) only as a warning on the console of its worker, "Warning: Unable to decode image …",
// while the page still renders. The worker passes its warnings on to the page as messages of
// their own beside the renderer's, so that the export can fail such a page with that text.

import { PAGE_IMAGES_TOO_LARGE } from './page_image_budget';

const MESSAGE_KEY = 'morfantoRendererWarning';
const PREFIX = 'Warning: ';

/** Hands every warning of pdf.js to `send`, without its prefix, instead of printing it. */
export function passOnWarnings(send: (warning: string) => void): void {
  const print = console.warn.bind(console);
  console.warn = (...parts: unknown[]) => {
    const [text] = parts;
    if (parts.length === 1 && typeof text === 'string' && text.startsWith(PREFIX)) {
      send(text.slice(PREFIX.length));
    } else {
      print(...parts);
    }
  };
}

export const warningMessage = (warning: string) => ({ [MESSAGE_KEY]: warning });

/** The warning a worker message carries, or null for the renderer's own messages. */
export function warningIn(data: unknown): string | null {
  const warning = (data as Record<string, unknown> | null)?.[MESSAGE_KEY];
  return typeof warning === 'string' ? warning : null;
}

/**
 * Warnings by which pdf.js says it left something out of the page: an image it could not
 * decode, one without a size or above the image-size limit, an object it could not read, a font
 * it could not make (its text is not drawn); and the worker's own, for images past the page's
 * bound. Other warnings (a font drawn with a substitute, a colour space read another way) still
 * give a whole page.
 */
const LEFT_OUT = [
  /^Unable to decode (inline )?image/,
  /^Image dimensions are missing/,
  /^Image exceeded maximum allowed size/,
  /^getOperatorList - ignoring XObject/,
  /^loadFont - translateFont failed/,
  new RegExp(`^${PAGE_IMAGES_TOO_LARGE}$`),
];

export function leavesPartOut(warning: string): boolean {
  return LEFT_OUT.some((pattern) => pattern.test(warning));
}
