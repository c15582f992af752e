// The crop's arithmetic: a rectangle shaped to a ratio from its fixed corner, and the crop as
// stored for ffmpeg, which must lie inside the picture.
import { describe, expect, it } from 'vitest';
import { fitRect, RATIOS, ratioRect, spanRect, storedCrop, type Point, type Rect, type Size } from './crop_geometry';

const WIDE: Size = { width: 1600, height: 900 };
const R4_5 = 4 / 5;
const R16_9 = 16 / 9;

const dragTo = (fixed: Point, pointer: Point, ratio: number | null, size: Size) =>
  fitRect(spanRect(fixed, pointer), fixed, ratio, size);

function expectRect(actual: Rect, expected: Rect) {
  for (const key of ['x', 'y', 'w', 'h'] as const) expect(actual[key], key).toBeCloseTo(expected[key], 6);
}

describe('a corner dragged with a ratio chosen', () => {
  // fixed point, pointer, ratio, picture -> the box
  const cases: [string, Point, Point, number | null, Size, Rect][] = [
    ['upward, inside', { x: 440, y: 899 }, { x: 760, y: 500 }, R4_5, WIDE, { x: 440, y: 499, w: 320, h: 400 }],
    ['upward, a pixel further', { x: 440, y: 899 }, { x: 761, y: 500 }, R4_5, WIDE, { x: 440, y: 497.75, w: 321, h: 401.25 }],
    ['upward, cut at the top', { x: 440, y: 899 }, { x: 1600, y: 0 }, R4_5, WIDE, { x: 440, y: 0, w: 719.2, h: 899 }],
    ['up and left, inside', { x: 1160, y: 899 }, { x: 840, y: 500 }, R4_5, WIDE, { x: 840, y: 499, w: 320, h: 400 }],
    ['up and left, cut at the top', { x: 1160, y: 899 }, { x: 0, y: 0 }, R4_5, WIDE, { x: 440.8, y: 0, w: 719.2, h: 899 }],
    ['downward, inside', { x: 440, y: 0 }, { x: 760, y: 300 }, R4_5, WIDE, { x: 440, y: 0, w: 320, h: 400 }],
    ['downward, cut at the bottom', { x: 440, y: 100 }, { x: 1600, y: 900 }, R4_5, WIDE, { x: 440, y: 100, w: 640, h: 800 }],
    ['down and left, cut at the bottom', { x: 1000, y: 500 }, { x: 0, y: 900 }, R4_5, WIDE, { x: 680, y: 500, w: 320, h: 400 }],
    ['wide ratio, upward past the old jump', { x: 0, y: 800 }, { x: 400, y: 700 }, R16_9, WIDE, { x: 0, y: 575, w: 400, h: 225 }],
    ['wide ratio, up and left', { x: 1600, y: 800 }, { x: 1200, y: 700 }, R16_9, WIDE, { x: 1200, y: 575, w: 400, h: 225 }],
    ['wide ratio, level with the fixed point', { x: 0, y: 450 }, { x: 1600, y: 450 }, R16_9, WIDE, { x: 0, y: 450, w: 800, h: 450 }],
    ['free, any shape', { x: 440, y: 899 }, { x: 761, y: 500 }, null, WIDE, { x: 440, y: 500, w: 321, h: 399 }],
  ];
  it.each(cases)('%s', (_, fixed, pointer, ratio, size, expected) => {
    expectRect(dragTo(fixed, pointer, ratio, size), expected);
  });

  // Every ratio, each of the four directions from a fixed point, pointers all over the picture:
  // the shape holds, the box grows from the fixed point towards the pointer, never leaves the
  // picture and is never wider than the pointer's span.
  const fixedPoints: Point[] = [
    { x: 0, y: 0 },
    { x: 1600, y: 900 },
    { x: 440, y: 899 },
    { x: 1159, y: 1 },
    { x: 800, y: 450 },
  ];
  const grid = [0, 1, 0.13, 0.5, 0.87, 0.999, 1].flatMap((u) => [0, 0.01, 0.3, 0.5, 0.71, 1].map((v) => [u, v]));
  for (const { label, value } of RATIOS.filter((entry) => entry.value !== null)) {
    it(`${label}: follows the pointer in every direction`, () => {
      const ratio = value!;
      for (const fixed of fixedPoints) {
        for (const [u, v] of grid) {
          const pointer = { x: u * WIDE.width, y: v * WIDE.height };
          const box = dragTo(fixed, pointer, ratio, WIDE);
          const where = `fixed ${fixed.x},${fixed.y} pointer ${pointer.x},${pointer.y}`;
          if (box.h > 0) expect(box.w / box.h, where).toBeCloseTo(ratio, 9);
          expect(box.x, where).toBeGreaterThanOrEqual(0);
          expect(box.y, where).toBeGreaterThanOrEqual(0);
          expect(box.x + box.w, where).toBeLessThanOrEqual(WIDE.width + 1e-9);
          expect(box.y + box.h, where).toBeLessThanOrEqual(WIDE.height + 1e-9);
          // The box lies on the pointer's side of the fixed point, in both directions.
          expect(pointer.x < fixed.x ? box.x + box.w : box.x, where).toBeCloseTo(fixed.x, 9);
          expect(pointer.y < fixed.y ? box.y + box.h : box.y, where).toBeCloseTo(fixed.y, 9);
          expect(box.w, where).toBeLessThanOrEqual(Math.abs(pointer.x - fixed.x) + 1e-9);
        }
      }
    });
  }
});

describe('the crop as stored', () => {
  // rectangle, picture -> stored
  const cases: [string, Rect, Size | null, Rect][] = [
    ['16:9 on a portrait picture', ratioRect(R16_9, { width: 1080, height: 1920 }), { width: 1080, height: 1920 }, { x: 0, y: 656, w: 1080, h: 608 }],
    ['1:1 filling an odd square', ratioRect(1, { width: 1081, height: 1081 }), { width: 1081, height: 1081 }, { x: 0, y: 0, w: 1080, h: 1080 }],
    ['halves upward', { x: 10.5, y: 20.4, w: 3, h: 5 }, { width: 100, height: 100 }, { x: 11, y: 20, w: 4, h: 6 }],
    ['at least 2', { x: 0, y: 0, w: 0.4, h: 1 }, { width: 100, height: 100 }, { x: 0, y: 0, w: 2, h: 2 }],
    ['rounded start and length both up at the edge', { x: 999.6, y: 0, w: 81.4, h: 8 }, { width: 1081, height: 9 }, { x: 999, y: 0, w: 82, h: 8 }],
    ['odd length ending at the odd edge', { x: 1, y: 1, w: 1080, h: 1080 }, { width: 1081, height: 1081 }, { x: 1, y: 1, w: 1080, h: 1080 }],
    ['size unknown: rounded only', { x: 0, y: 0, w: 1081, h: 1081 }, null, { x: 0, y: 0, w: 1082, h: 1082 }],
  ];
  it.each(cases)('%s', (_, rect, size, expected) => {
    expect(storedCrop(rect, size)).toEqual(expected);
  });

  it('is none without a crop', () => {
    expect(storedCrop(null, WIDE)).toBeNull();
  });

  const oddSizes: Size[] = [
    { width: 1081, height: 1081 },
    { width: 1921, height: 1081 },
    { width: 1081, height: 1921 },
    { width: 1279, height: 719 },
    { width: 641, height: 479 },
    { width: 15, height: 9 },
  ];
  for (const { label, value } of RATIOS.filter((entry) => entry.value !== null)) {
    it(`${label}: whole, even and inside every odd-sized picture`, () => {
      for (const size of oddSizes) {
        const rect = ratioRect(value!, size);
        const stored = storedCrop(rect, size)!;
        const where = `${size.width}×${size.height}`;
        expect(stored.w % 2, where).toBe(0);
        expect(stored.h % 2, where).toBe(0);
        expect(stored.x, where).toBeGreaterThanOrEqual(0);
        expect(stored.y, where).toBeGreaterThanOrEqual(0);
        expect(stored.x + stored.w, where).toBeLessThanOrEqual(size.width);
        expect(stored.y + stored.h, where).toBeLessThanOrEqual(size.height);
        // Still the chosen crop: within two pixels of it on every side.
        expect(Math.abs(stored.w - rect.w), where).toBeLessThanOrEqual(2);
        expect(Math.abs(stored.h - rect.h), where).toBeLessThanOrEqual(2);
        expect(Math.abs(stored.x - rect.x), where).toBeLessThanOrEqual(2);
        expect(Math.abs(stored.y - rect.y), where).toBeLessThanOrEqual(2);
      }
    });
  }
});
