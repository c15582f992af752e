// Soft masks drawn without canvas filters. pdf.js turns a luminosity soft mask (and an alpha one
// with a transfer function) into the layer's alpha by setting the layer canvas's `filter` to an
// SVG filter and drawing the mask over the layer with "destination-in". The web view's canvas has
// no `filter` (nor has the Node tests' canvas for SVG filters): the mask's own alpha was used
// instead, so a photo faded by a gradient showed at full strength. Here the renderer's filter
// names a conversion, and the layer's canvas applies it itself, a strip of rows at a time.

/** How one mask pixel gives the alpha it leaves to the layer. */
interface MaskConversion {
  luminosity: boolean;
  /** The mask's transfer function, 256 entries, or null. */
  transfer: Uint8Array | null;
}

const PREFIX = 'morfanto-soft-mask-';

/** Rows converted at once: about 4 megapixels, whatever the width of the layer. */
const STRIP_PIXELS = 4_000_000;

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
export function applySoftMasks(context: CanvasRenderingContext2D, filters: SoftMaskFilters): void {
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
    maskLayer(this, source, conversion, [sx, sy, dx, dy, dw, dh].map(Math.round));
  } as DrawImage;
}

interface CanvasLike {
  getContext(kind: '2d'): CanvasRenderingContext2D | null;
}

function isCanvas(source: unknown): source is CanvasLike {
  return typeof (source as CanvasLike | null)?.getContext === 'function';
}

/**
 * "destination-in" with the converted mask: within the region, each layer pixel keeps its colour
 * and its alpha times the mask's; where the region reaches past the mask, the mask is empty. The
 * layer's transform and clip are those pdf.js set for it (none, and the region), so the region's
 * pixels are replaced as they are.
 */
function maskLayer(
  layer: CanvasRenderingContext2D,
  source: CanvasLike,
  conversion: MaskConversion,
  [sx, sy, dx, dy, width, height]: number[],
): void {
  const mask = source.getContext('2d');
  if (!mask) return;
  // The part of the region on the layer's canvas, and where it falls on the mask.
  const left = Math.max(0, dx);
  const top = Math.max(0, dy);
  const right = Math.min(layer.canvas.width, dx + width);
  const bottom = Math.min(layer.canvas.height, dy + height);
  const [maskWidth, maskHeight] = [mask.canvas.width, mask.canvas.height];
  const columns = right - left;
  if (columns <= 0 || bottom <= top) return;
  const rows = Math.max(1, Math.floor(STRIP_PIXELS / columns));
  for (let y = top; y < bottom; y += rows) {
    const count = Math.min(rows, bottom - y);
    const pixels = layer.getImageData(left, y, columns, count);
    const to = pixels.data;
    // The mask's pixels under the strip, as far as the mask reaches.
    const [fromX, fromY] = [left + sx - dx, y + sy - dy];
    const [x0, y0] = [Math.max(0, fromX), Math.max(0, fromY)];
    const [x1, y1] = [Math.min(maskWidth, fromX + columns), Math.min(maskHeight, fromY + count)];
    const from = x1 > x0 && y1 > y0 ? mask.getImageData(x0, y0, x1 - x0, y1 - y0).data : null;
    for (let row = 0; row < count; row++) {
      const my = fromY + row;
      for (let column = 0; column < columns; column++) {
        const mx = fromX + column;
        const inside = from !== null && mx >= x0 && mx < x1 && my >= y0 && my < y1;
        const alpha = inside ? maskAlpha(from, ((my - y0) * (x1 - x0) + mx - x0) * 4, conversion) : 0;
        const at = (row * columns + column) * 4 + 3;
        to[at] = Math.round((to[at] * alpha) / 255);
      }
    }
    layer.putImageData(pixels, left, y);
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
