// Look-up grids: a colour function sampled on N × N × N points, and trilinear lookups in a grid,
// both in the `Lut` order of the media library (red index fastest, then green, then blue).
import type { ColourFn } from './colour_model';

/** Held to 0..1 before it is stored; a value that is not a number becomes 0. */
function held(x: number): number {
  return x > 0 ? (x < 1 ? x : 1) : 0;
}

/**
 * The function's outputs for every grid colour (r, g, b) / (N − 1), as 32-bit floats. Every value
 * is held to 0..1, so that a preset with extreme settings still gives a table a reader takes.
 */
export function sampleLutGrid(fn: ColourFn, n: number): Float32Array {
  const grid = new Float32Array(n * n * n * 3);
  const out = new Float64Array(3);
  const last = n - 1;
  let at = 0;
  for (let b = 0; b < n; b++) {
    for (let g = 0; g < n; g++) {
      for (let r = 0; r < n; r++) {
        fn(r / last, g / last, b / last, out);
        grid[at++] = held(out[0]);
        grid[at++] = held(out[1]);
        grid[at++] = held(out[2]);
      }
    }
  }
  return grid;
}

/** The grid's colour at (r, g, b), interpolated along red, then green, then blue. */
export function trilinearSample(
  grid: Float32Array,
  size: number,
  r: number,
  g: number,
  b: number,
  out: Float64Array,
): void {
  const a = size - 1;
  const vr = held(r) * a;
  const vg = held(g) * a;
  const vb = held(b) * a;
  const ir = Math.min(a - 1, Math.floor(vr));
  const ig = Math.min(a - 1, Math.floor(vg));
  const ib = Math.min(a - 1, Math.floor(vb));
  const fr = vr - ir;
  const fg = vg - ig;
  const fb = vb - ib;
  const dx = 3;
  const dy = size * 3;
  const dz = size * size * 3;
  const base = ((ib * size + ig) * size + ir) * 3;
  for (let c = 0; c < 3; c++) {
    const p = base + c;
    const c00 = grid[p] + fr * (grid[p + dx] - grid[p]);
    const c10 = grid[p + dy] + fr * (grid[p + dy + dx] - grid[p + dy]);
    const c01 = grid[p + dz] + fr * (grid[p + dz + dx] - grid[p + dz]);
    const c11 = grid[p + dz + dy] + fr * (grid[p + dz + dy + dx] - grid[p + dz + dy]);
    const c0 = c00 + fg * (c10 - c00);
    const c1 = c01 + fg * (c11 - c01);
    out[c] = c0 + fb * (c1 - c0);
  }
}

/** The grid resampled to N points per axis (the grid itself when it already has N). */
export function resampleLut(grid: Float32Array, size: number, n: number): Float32Array {
  if (n === size) return grid;
  return sampleLutGrid((r, g, b, out) => trilinearSample(grid, size, r, g, b, out), n);
}
