import { describe, expect, it } from 'vitest';
import { presetColourModel } from './colour_model';
import type { PresetValue } from './preset_values';
import { toneCurve } from './tone_curve';

const model = (settings: Record<string, PresetValue>) =>
  presetColourModel(new Map(Object.entries(settings)));

function graded(settings: Record<string, PresetValue>, colour: [number, number, number]): number[] {
  const out = new Float64Array(3);
  model(settings).fn(colour[0], colour[1], colour[2], out);
  return [...out];
}

describe('the colour model', () => {
  it('leaves every colour as it is without settings', () => {
    const { fn, report } = model({ WhiteBalance: 'As Shot', Clarity2012: 0 });
    const out = new Float64Array(3);
    let worst = 0;
    for (let b = 0; b <= 16; b++)
      for (let g = 0; g <= 16; g++)
        for (let r = 0; r <= 16; r++) {
          fn(r / 16, g / 16, b / 16, out);
          worst = Math.max(worst, Math.abs(out[0] - r / 16), Math.abs(out[1] - g / 16), Math.abs(out[2] - b / 16));
        }
    expect(worst).toBeLessThan(1e-6);
    expect(report).toEqual({ applied: [], ignored: [], notes: [] });
  });

  // Expected colours worked out from the model's formulas for these inputs alone.
  it.each<[string, Record<string, PresetValue>, [number, number, number], number[]]>([
    // decode(0.5) = 0.214041, doubled, encoded: below the shoulder at 0.8.
    ['exposure +1, mid grey', { Exposure2012: 1 }, [0.5, 0.5, 0.5], [0.685836, 0.685836, 0.685836]],
    ['exposure +1, dark grey', { Exposure2012: 1 }, [0.2, 0.2, 0.2], [0.285384, 0.285384, 0.285384]],
    // encoded 1.0863 passes the shoulder: 0.8 + 0.2 tanh(1.4316).
    ['exposure +1, light grey', { Exposure2012: 1 }, [0.8, 0.8, 0.8], [0.978392, 0.978392, 0.978392]],
    ['old exposure key', { Exposure: 1 }, [0.5, 0.5, 0.5], [0.685836, 0.685836, 0.685836]],
    // Gains 1.11, 1, 0.89 over their luma 1.015444.
    ['warmer white balance', { IncrementalTemperature: 50 }, [0.5, 0.5, 0.5], [0.520976, 0.496467, 0.47033]],
    // 0.25 + 0.7 × 0.5 × (0.15625 − 0.25).
    ['contrast +50', { Contrast2012: 50 }, [0.25, 0.25, 0.25], [0.217188, 0.217188, 0.217188]],
    ['contrast +50 keeps mid grey', { Contrast2012: 50 }, [0.5, 0.5, 0.5], [0.5, 0.5, 0.5]],
    ['dehaze as 0.4 contrast', { Dehaze: 100 }, [0.25, 0.25, 0.25], [0.22375, 0.22375, 0.22375]],
    // delta = 0.45 × 0.8 × (1 − smoothstep(0.05, 0.55, 0.2)) = 0.28224.
    ['shadows +100', { Shadows2012: 100 }, [0.2, 0.2, 0.2], [0.48224, 0.48224, 0.48224]],
    // 0.125 + 0.18 × 1.2 × sin(π / 3).
    ['parametric shadows', { ParametricShadows: 100 }, [0.125, 0.125, 0.125], [0.312061, 0.312061, 0.312061]],
    // A straight line from 20/255 to 1.
    ['curve lifting blacks', { ToneCurvePV2012: [[0, 20], [255, 255]] }, [0, 0.5, 1], [0.078431, 0.539216, 1]],
    ['red channel curve', { ToneCurvePV2012Red: [[0, 20], [255, 255]] }, [0, 0, 0], [0.078431, 0, 0]],
    // (0.6, 0.4, 0.4) is hue 0, saturation 0.2, lightness 0.5.
    ['red hue +100 turns it orange', { HueAdjustmentRed: 100 }, [0.6, 0.4, 0.4], [0.6, 0.5, 0.4]],
    ['red saturation −100', { SaturationAdjustmentRed: -100 }, [0.6, 0.4, 0.4], [0.5, 0.5, 0.5]],
    ['red luminance +50', { LuminanceAdjustmentRed: 50 }, [0.6, 0.4, 0.4], [0.636, 0.454, 0.454]],
    ['saturation +100', { Saturation: 100 }, [0.6, 0.4, 0.4], [0.7, 0.3, 0.3]],
    ['vibrance +100', { Vibrance: 100 }, [0.6, 0.4, 0.4], [0.696, 0.304, 0.304]],
    ['red primary saturation', { RedSaturation: 100 }, [0.6, 0.4, 0.4], [0.66, 0.34, 0.34]],
    ['black and white', { ConvertToGrayscale: 'True' }, [1, 0, 0], [0.2126, 0.2126, 0.2126]],
    ['black and white, red mixer', { ConvertToGrayscale: 1, GrayMixerRed: 50 }, [1, 0, 0], [0.27638, 0.27638, 0.27638]],
    // Shadow weight 1 on black; blue's direction (0, 0, 1) less its luma 0.0722.
    [
      'blue shadows',
      { SplitToningShadowHue: 240, SplitToningShadowSaturation: 100 },
      [0, 0, 0],
      [0, 0, 0.27834],
    ],
    ['shadow tint', { ShadowTint: 100 }, [0, 0, 0], [0.03, 0, 0.03]],
  ])('%s', (_, settings, colour, expected) => {
    const result = graded(settings, colour);
    result.forEach((value, at) => expect(value).toBeCloseTo(expected[at], 5));
  });

  it('reports the converted groups in table order', () => {
    const { report } = model({
      ShadowTint: 5,
      Saturation: 10,
      ConvertToGrayscale: 'True',
      ToneCurvePV2012Green: [[0, 0], [128, 150], [255, 255]],
      ToneCurve: [[0, 10], [255, 255]],
      Highlights2012: -20,
      Dehaze: 5,
      Exposure: 0.5,
      IncrementalTint: 3,
      ColorGradeMidtoneLum: 10,
      Vibrance: 5,
      LuminanceAdjustmentBlue: 5,
      ParametricLights: 10,
      Contrast2012: 5,
    });
    expect(report.applied).toEqual([
      'Bilanciamento del bianco (relativo)',
      'Esposizione',
      'Contrasto',
      'Foschia (approssimata)',
      'Luci, ombre, bianchi e neri',
      'Curva parametrica',
      'Curva di viraggio',
      'Curve dei canali R, G, B',
      'HSL / Colore',
      'Bianco e nero',
      'Saturazione',
      'Vividezza',
      'Calibrazione (approssimata)',
      'Color grading / viraggio diviso',
    ]);
  });

  it('reports what a table cannot hold, and masks', () => {
    const { report } = model({
      Clarity2012: 20,
      Sharpness: 0,
      LensProfileEnable: 'True',
      GrainAmount: 'False',
      VignetteAmount: -10,
      PostCropVignetteAmount: -5,
      'MaskGroupBasedCorrections_1': 'x',
    });
    expect(report.applied).toEqual([]);
    expect(report.ignored).toEqual([
      'Chiarezza',
      'Vignettatura',
      'Correzioni obiettivo',
      'Vignettatura obiettivo',
      'Maschere e regolazioni locali',
    ]);
  });

  it.each<[string, Record<string, PresetValue>, string[]]>([
    [
      'absolute temperature',
      { Temperature: 5500, WhiteBalance: 'Custom' },
      [
        'Il preset imposta una temperatura assoluta (5500 K) pensata per file raw: non è traducibile in una LUT ed è stata ignorata.',
      ],
    ],
    ['temperature as shot', { Temperature: 5500, WhiteBalance: 'As Shot' }, []],
    [
      'creative profile',
      { LookName: 'Adobe Vivid' },
      ['Il preset usa anche un profilo creativo di Lightroom: non è incluso nel file e non può essere ricostruito.'],
    ],
    [
      'values that are not numbers',
      { Exposure2012: 'molto', Saturation: '1e999', Texture: 'x' },
      ['Valori non numerici, ignorati: Exposure2012, Saturation.'],
    ],
  ])('notes: %s', (_, settings, notes) => {
    expect(model(settings).report.notes).toEqual(notes);
  });
});

describe('tone curves', () => {
  it.each<[string, [number, number][] | null]>([
    ['missing', null],
    ['one point', [[0, 0]]],
    ['the diagonal', [[0, 0], [255, 255]]],
    ['the diagonal through the middle', [[0, 0], [128, 128], [255, 255]]],
  ])('%s gives no curve', (_, points) => {
    expect(toneCurve(points)).toBeNull();
  });

  it('keeps an S curve rising between its points and through them', () => {
    const curve = toneCurve([[255, 255], [0, 0], [64, 40], [192, 215]])!;
    expect(curve(64 / 255)).toBeCloseTo(40 / 255, 12);
    expect(curve(-1)).toBe(0);
    expect(curve(2)).toBe(1);
    let previous = -1;
    for (let x = 0; x <= 1; x += 1 / 512) {
      const y = curve(x);
      expect(y).toBeGreaterThanOrEqual(previous);
      previous = y;
    }
  });

  it('stays flat where two points are level (no overshoot)', () => {
    const curve = toneCurve([[0, 0], [100, 200], [160, 200], [255, 255]])!;
    for (let x = 100; x <= 160; x += 5) expect(curve(x / 255)).toBeCloseTo(200 / 255, 12);
  });
});
