// Soft masks drawn without canvas filters. pdf.js turns a luminosity soft mask (and an alpha one
// with a transfer function) into the layer's alpha by setting the layer canvas's `filter` to an
// SVG filter and drawing the mask over the layer with "destination-in". The web view's canvas has
// no `filter` (nor has the Node tests' canvas for SVG filters): the mask's own alpha was used
// instead, so a photo faded by a gradient showed at full strength. Here the renderer's filter
// names a conversion, and the layer's canvas applies it itself: a strip of the mask's rows at a
// time is read, turned into alpha and drawn over the layer as the filtered mask would have been.
import { giveBack } from './pixel_buffers';

/** How one mask pixel gives the alpha it leaves to the layer. */
interface MaskConversion {
  luminosity: boolean;
  /** The mask's transfer function, 256 entries, or null. */
  transfer: Uint8Array | null;
}

const PREFIX = 'morfanto-soft-mask-';

/** Pixels converted at once: each strip's are read into a buffer of their own, given back after. */
const STRIP_PIXELS = 1_000_000;

/** A canvas for one strip of the converted mask, given back once the mask is applied. */
export type StripMaker = (width: number, height: number) => { context: CanvasRenderingContext2D; release(): void } | null;

/** The conversions a document's filters name, shared by its filter factory and its canvases. */
export class SoftMaskFilters {
  readonly #named = new Map<string, MaskConversion>();
  readonly #byMap = new Map<unknown, string>();

  /** The filter name of a conversion, the same name for the same transfer function. */
  name(luminosity: boolean, transfer: Uint8Array | null): string {
    const key = luminosity ? (transfer ?? 'luminosity') : transfer;
    const known = this.#byMap.get(key);
    if (known) return known;
    const name = `${PREFIX}${this.#named.size}`;
    this.#named.set(name, { luminosity, transfer });
    this.#byMap.set(key, name);
    return name;
  }

  conversion(filter: string): MaskConversion | undefined {
    return this.#named.get(filter);
  }

  clear(): void {
    this.#named.clear();
    this.#byMap.clear();
  }
}

/**
 * pdf.js's filter factory (the `FilterFactory` option of a document): soft masks get the names
 * above; transfer functions and high-contrast colours, which the canvas cannot apply, stay "none".
 */
export function filterFactoryFor(filters: SoftMaskFilters) {
  return class SoftMaskFilterFactory {
    addFilter(): string {
      return 'none';
    }
    addHCMFilter(): string {
      return 'none';
    }
    addAlphaFilter(map: Uint8Array | null): string {
      return map ? filters.name(false, map) : 'none';
    }
    addLuminosityFilter(map: Uint8Array | null): string {
      return filters.name(true, map ?? null);
    }
    addHighlightHCMFilter(): string {
      return 'none';
    }
    destroy(): void {
      filters.clear();
    }
  };
}

type DrawImage = CanvasRenderingContext2D['drawImage'];

/**
 * Gives a renderer's canvas a `filter` of its own, and makes its `drawImage` apply a soft mask
 * named there the way the filter would have: the mask's luminosity (or its alpha through the
 * transfer function) multiplies the alpha of the layer under it.
 */
export function applySoftMasks(
  context: CanvasRenderingContext2D,
  filters: SoftMaskFilters,
  makeStrip: StripMaker,
): void {
  let filter = 'none';
  Object.defineProperty(context, 'filter', {
    configurable: true,
    get: () => filter,
    set: (value: unknown) => {
      filter = String(value);
    },
  });
  const draw = context.drawImage as (...args: unknown[]) => void;
  context.drawImage = function (this: CanvasRenderingContext2D, ...args: unknown[]) {
    const conversion = filters.conversion(filter);
    const [source, sx, sy, sw, sh, dx, dy, dw, dh] = args as [unknown, ...number[]];
    // pdf.js draws a mask as a region of it onto a region of the layer of the same size.
    if (!conversion || args.length !== 9 || sw !== dw || sh !== dh || !isCanvas(source)) {
      draw.apply(this, args);
      return;
    }
    maskLayer(this, draw, source, conversion, [sx, sy, dx, dy, dw, dh].map(Math.round), makeStrip);
  } as DrawImage;
}

interface CanvasLike {
  getContext(kind: '2d'): CanvasRenderingContext2D | null;
}

function isCanvas(source: unknown): source is CanvasLike {
  return typeof (source as CanvasLike | null)?.getContext === 'function';
}

/**
 * "destination-in" with the converted mask, as pdf.js asked for it: the layer's transform is none,
 * its clip the region, so the strips are drawn pixel for pixel, each clipped to its rows. Where
 * the region reaches past the mask, the mask is empty.
 */
function maskLayer(
  layer: CanvasRenderingContext2D,
  draw: (...args: unknown[]) => void,
  source: CanvasLike,
  conversion: MaskConversion,
  [sx, sy, dx, dy, width, height]: number[],
  makeStrip: StripMaker,
): void {
  const mask = source.getContext('2d');
  if (!mask) return;
  // The part of the region on the layer's canvas, and where it falls on the mask.
  const left = Math.max(0, dx);
  const top = Math.max(0, dy);
  const right = Math.min(layer.canvas.width, dx + width);
  const bottom = Math.min(layer.canvas.height, dy + height);
  const columns = right - left;
  if (columns <= 0 || bottom <= top) return;
  const rows = Math.min(bottom - top, Math.max(1, Math.floor(STRIP_PIXELS / columns)));
  const strip = makeStrip(columns, rows);
  if (!strip) throw new Error('Rendering non riuscito');
  try {
    for (let y = top; y < bottom; y += rows) {
      const count = Math.min(rows, bottom - y);
      strip.context.clearRect(0, 0, columns, rows);
      const [fromX, fromY] = [left + sx - dx, y + sy - dy];
      const [x0, y0] = [Math.max(0, fromX), Math.max(0, fromY)];
      const [x1, y1] = [Math.min(mask.canvas.width, fromX + columns), Math.min(mask.canvas.height, fromY + count)];
      if (x1 > x0 && y1 > y0) {
        const pixels = mask.getImageData(x0, y0, x1 - x0, y1 - y0);
        const data = pixels.data;
        for (let at = 0; at < data.length; at += 4) {
          const alpha = maskAlpha(data, at, conversion);
          data[at] = data[at + 1] = data[at + 2] = 0;
          data[at + 3] = alpha;
        }
        strip.context.putImageData(pixels, x0 - fromX, y0 - fromY);
        giveBack(data.buffer);
      }
      const rowsOfStrip = new Path2D();
      rowsOfStrip.rect(left, y, columns, count);
      layer.save();
      layer.clip(rowsOfStrip);
      draw.call(layer, strip.context.canvas, 0, 0, columns, count, left, y, columns, count);
      layer.restore();
    }
  } finally {
    strip.release();
  }
}

/**
 * The alpha a mask pixel leaves: its luminosity over a black backdrop (the colour times its own
 * alpha; a backdrop colour pdf.js has already painted in), or its alpha, through the transfer
 * function when there is one.
 */
function maskAlpha(mask: Uint8ClampedArray, at: number, { luminosity, transfer }: MaskConversion): number {
  const value = luminosity
    ? Math.round(((0.3 * mask[at] + 0.59 * mask[at + 1] + 0.11 * mask[at + 2]) * mask[at + 3]) / 255)
    : mask[at + 3];
  return transfer ? transfer[value] : value;
}
