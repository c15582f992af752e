// The crop rectangle's arithmetic, all in source pixels of the upright picture.

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

/** Below this many source pixels of travel a press on the picture draws nothing. */
export const DRAW_THRESHOLD = 4;
/** A crop narrower or lower than this is dropped when the pointer is released. */
export const MIN_CROP = 8;

export const RATIOS: readonly { label: string; value: number | null }[] = [
  { label: 'Libero', value: null },
  { label: '16:9', value: 16 / 9 },
  { label: '9:16', value: 9 / 16 },
  { label: '1:1', value: 1 },
  { label: '4:3', value: 4 / 3 },
  { label: '4:5', value: 4 / 5 },
];

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

/** Holds a point inside the picture. */
export function clampPoint(point: Point, size: Size): Point {
  return { x: clamp(point.x, 0, size.width), y: clamp(point.y, 0, size.height) };
}

/** The picture's scale on the stage: it fits, and is never enlarged more than four times. */
export function stageScale(stage: Size, natural: Size | null): number {
  if (!natural || natural.width <= 0 || natural.height <= 0) return 1;
  return Math.min(stage.width / natural.width, stage.height / natural.height, 4);
}

/** The rectangle between a fixed point and the pointer. */
export function spanRect(fixed: Point, pointer: Point): Rect {
  return {
    x: Math.min(fixed.x, pointer.x),
    y: Math.min(fixed.y, pointer.y),
    w: Math.abs(pointer.x - fixed.x),
    h: Math.abs(pointer.y - fixed.y),
  };
}

/**
 * A drawn or resized rectangle given its fixed corner: shaped to the chosen ratio (growing away
 * from the fixed corner, and cut where it would leave the picture), then held inside.
 */
export function fitRect(rect: Rect, fixed: Point, ratio: number | null, size: Size): Rect {
  let { x, y, w, h } = rect;
  if (ratio !== null) {
    // The width comes from the pointer, so it already fits beside the fixed corner; the height
    // follows from it and is cut only on the side it grows towards.
    const growsUp = fixed.y > y;
    const room = growsUp ? fixed.y : size.height - y;
    h = w / ratio;
    if (h > room) {
      h = room;
      w = h * ratio;
    }
    if (fixed.x > x) x = fixed.x - w;
    if (growsUp) y = fixed.y - h;
  }
  w = Math.min(w, size.width);
  h = Math.min(h, size.height);
  return { x: clamp(x, 0, size.width - w), y: clamp(y, 0, size.height - h), w, h };
}

/** A box moved by the pointer's travel keeps its size and stays inside the picture. */
export function moveRect(rect: Rect, dx: number, dy: number, size: Size): Rect {
  return {
    ...rect,
    x: clamp(rect.x + dx, 0, size.width - rect.w),
    y: clamp(rect.y + dy, 0, size.height - rect.h),
  };
}

/** The largest centred rectangle of a ratio. */
export function ratioRect(ratio: number, size: Size): Rect {
  let w = size.width;
  let h = size.width / ratio;
  if (h > size.height) {
    h = size.height;
    w = size.height * ratio;
  }
  return { x: (size.width - w) / 2, y: (size.height - h) / 2, w, h };
}

/** The corner opposite to one of the four handles ("nw", "ne", "sw", "se"). */
export function oppositeCorner(rect: Rect, handle: string): Point {
  return {
    x: handle.endsWith('w') ? rect.x + rect.w : rect.x,
    y: handle.startsWith('n') ? rect.y + rect.h : rect.y,
  };
}

/**
 * One side of the stored crop: its length even and at least 2, halves upward (3 gives 4, 607.5
 * gives 608) but never past the largest even length the picture holds, and its start whole and
 * moved back where the rounded length would reach past the picture's edge.
 */
function storedSpan(start: number, length: number, limit: number | undefined): [number, number] {
  let even = Math.max(2, 2 * Math.round(length / 2));
  let at = Math.round(start);
  if (limit !== undefined) {
    even = Math.max(2, Math.min(even, 2 * Math.floor(limit / 2)));
    at = clamp(at, 0, Math.max(0, limit - even));
  }
  return [at, even];
}

/**
 * The crop as stored: whole-pixel position, even size, inside the picture when its size is known
 * (ffmpeg refuses a crop that reaches past the frame).
 */
export function storedCrop(rect: Rect | null, size: Size | null = null): Rect | null {
  if (!rect) return null;
  const [x, w] = storedSpan(rect.x, rect.w, size?.width);
  const [y, h] = storedSpan(rect.y, rect.h, size?.height);
  return { x, y, w, h };
}
