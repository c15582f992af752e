// Sampling the preset colour model on a grid, on the script thread as the page does it, against a
// loop that only writes the identity into the same Float32Array (the memory work no table can
// avoid). Vitest prints the mean ms of each and, per grid size, how many times slower the model
// is than the identity loop.
import { bench, describe } from 'vitest';
import { presetColourModel } from '../../ui/src/tools/lut/colour_model';
import { writeCube } from '../../ui/src/tools/lut/cube_writer';
import { sampleLutGrid } from '../../ui/src/tools/lut/lut_grid';
import type { PresetValue } from '../../ui/src/tools/lut/preset_values';

// A preset that takes every branch of the model.
const settings: [string, PresetValue][] = [
  ['IncrementalTemperature', 12], ['Exposure2012', 0.4], ['Contrast2012', 20], ['Highlights2012', -30],
  ['Shadows2012', 25], ['ParametricDarks', 10], ['ToneCurvePV2012', [[0, 12], [128, 135], [255, 250]]],
  ['ToneCurvePV2012Blue', [[0, 10], [255, 245]]], ['HueAdjustmentOrange', -8], ['SaturationAdjustmentBlue', -20],
  ['LuminanceAdjustmentGreen', 10], ['Saturation', 10], ['Vibrance', 15], ['RedHue', 5], ['ShadowTint', 4],
  ['SplitToningShadowHue', 210], ['SplitToningShadowSaturation', 20], ['ColorGradeHighlightLum', 5],
];
const { fn } = presetColourModel(new Map(settings));

function identity(n: number): Float32Array {
  const grid = new Float32Array(n * n * n * 3);
  const last = n - 1;
  let at = 0;
  for (let b = 0; b < n; b++)
    for (let g = 0; g < n; g++)
      for (let r = 0; r < n; r++) {
        grid[at++] = r / last;
        grid[at++] = g / last;
        grid[at++] = b / last;
      }
  return grid;
}

for (const n of [17, 33, 65]) {
  const grid = sampleLutGrid(fn, n);
  describe(`${n}³ table`, () => {
    bench(`identity ${n}³`, () => {
      identity(n);
    });
    bench(`model ${n}³`, () => {
      sampleLutGrid(fn, n);
    });
    bench(`.cube text ${n}³`, () => {
      writeCube(grid, n, 'bench');
    });
  });
}
