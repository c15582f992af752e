// The images the renderer decodes for one page, bounded in total. pdf.js's worker decodes every
// image of a page at its full size, whatever the size it is drawn at, and the page keeps them
// all as pixels until it is released: 24 photos of 3800 × 3800 drawn small on one page held
// 1.1 GB. Past the bound the worker sends the page no further image (the pixels it decoded are
// dropped there) and says why, so that the page fails with that reason.

/** Three of the largest images a PDF may hold (pdf_document.ts), or six 24-megapixel photos. */
export const MAX_PAGE_IMAGE_PIXELS = 150_000_000;

export const PAGE_IMAGES_TOO_LARGE =
  `le immagini della pagina superano in tutto ${MAX_PAGE_IMAGE_PIXELS / 1_000_000} megapixel`;

/** The side of pdf.js's message channel its worker posts on and listens to. */
export interface WorkerPort {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: { data: unknown }) => void): void;
}

interface Message {
  action?: unknown;
  data?: unknown;
}

interface ImageData {
  width: number;
  height: number;
  /** Set for images; masks (a bit a pixel) have none. */
  kind?: unknown;
}

/**
 * Counts the pixels of the images the worker sends for the page whose drawing was asked for last
 * (a document draws one page at a time), and drops those past the bound after `warn`ing once.
 */
export function boundPageImages(port: WorkerPort, warn: (warning: string) => void): void {
  let pixels = 0;
  let warned = false;
  port.addEventListener('message', ({ data }) => {
    if ((data as Message | null)?.action === 'GetOperatorList') {
      pixels = 0;
      warned = false;
    }
  });
  const post = port.postMessage.bind(port);
  port.postMessage = (message: unknown, transfer?: Transferable[]) => {
    const image = imageIn(message);
    if (image) {
      pixels += image.width * image.height;
      if (pixels > MAX_PAGE_IMAGE_PIXELS) {
        if (!warned) warn(PAGE_IMAGES_TOO_LARGE);
        warned = true;
        // Sent without its pixels, which are not transferred and go with the worker's garbage.
        post(withoutImage(message as Message));
        return;
      }
    }
    post(message, transfer);
  };
}

/**
 * pdf.js's "obj" [id, page, "Image", data] and "commonobj" [id, "Image", data], which only the
 * worker sends (the tests' worker shares its port with the page).
 */
function imageIn(message: unknown): ImageData | null {
  const { action, data } = (message ?? {}) as Message;
  if (!Array.isArray(data)) return null;
  const image =
    action === 'obj' && data[2] === 'Image' ? data[3]
    : action === 'commonobj' && data[1] === 'Image' ? data[2]
    : null;
  const found = image as ImageData | null;
  return found && found.kind !== undefined && found.width > 0 && found.height > 0 ? found : null;
}

function withoutImage(message: Message): Message {
  const data = [...(message.data as unknown[])];
  data[data.length - 1] = null;
  return { ...message, data };
}
