import { describe, expect, it } from 'vitest';
import { clamp01, luma, rgbToHsl, smoothstep } from './colour';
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
    // Luma 0.12126 goes to 0.23335: a gain of 1.924 scales all three channels.
    ['shadows +30, dark red', { Shadows2012: 30 }, [0.2, 0.1, 0.1], [0.384872, 0.192436, 0.192436]],
    // Luma Y = 0.002265 goes to 0.135 + 0.865 Y: the gain is held at 2, the rest added to all.
    ['shadows +30, near-black blue', { Shadows2012: 30 }, [0, 0, 8 / 255], [0.132429, 0.132429, 0.195174]],
    ['shadows +30, near-black red', { Shadows2012: 30 }, [8 / 255, 0, 0], [0.190175, 0.12743, 0.12743]],
    // Luma 0.0722 goes to 0.197004: the gain is held to what keeps blue at 1.
    ['shadows +30, full blue', { Shadows2012: 30 }, [0, 0, 1], [0.134225, 0.134225, 1]],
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

type Settings = Record<string, PresetValue>;
type Colour = [number, number, number];

/** Where the tone settings put a grey of level y, written out from their formula. */
function greyCurve(settings: Settings, y: number): number {
  const amount = (key: string) => ((settings[key] as number | undefined) ?? 0) / 100;
  const weight = (v: number) => (v > 0 ? v * (1 - y) : v * y);
  return clamp01(
    y +
      0.45 * weight(amount('Highlights2012')) * smoothstep(0.45, 0.95, y) +
      0.45 * weight(amount('Shadows2012')) * (1 - smoothstep(0.05, 0.55, y)) +
      0.35 * weight(amount('Whites2012')) * smoothstep(0.7, 1, y) +
      0.35 * weight(amount('Blacks2012')) * (1 - smoothstep(0, 0.3, y)),
  );
}

const hueOf = (colour: ArrayLike<number>) => {
  const hsl = new Float64Array(3);
  rgbToHsl(colour[0], colour[1], colour[2], hsl);
  return hsl[0];
};
const chromaOf = (colour: ArrayLike<number>) =>
  Math.max(colour[0], colour[1], colour[2]) - Math.min(colour[0], colour[1], colour[2]);

const TONE_SETTINGS: Settings[] = [
  { Shadows2012: 30 },
  { Shadows2012: 100 },
  { Blacks2012: 50 },
  { Shadows2012: 30, Blacks2012: 30 },
  { Shadows2012: 60, Highlights2012: -40, Whites2012: 20 },
];

describe('tones', () => {
  it.each(TONE_SETTINGS)('keep the grey axis on the tone curve: %j', (settings) => {
    const { fn } = model(settings);
    const out = new Float64Array(3);
    for (let k = 0; k <= 64; k++) {
      const y = k / 64;
      fn(y, y, y, out);
      const expected = greyCurve(settings, y);
      for (const value of out) expect(value).toBeCloseTo(expected, 9);
    }
  });

  const nearBlack: [string, Colour][] = [
    ['blue', [0, 0, 8 / 255]],
    ['red', [8 / 255, 0, 0]],
    ['green', [0, 8 / 255, 0]],
    ['purple', [6 / 255, 0, 12 / 255]],
    ['dark cyan', [0, 10 / 255, 14 / 255]],
  ];
  it.each(TONE_SETTINGS.flatMap((settings) => nearBlack.map(([name, colour]) => [name, settings, colour] as const)))(
    'keep near-black %s dark and its hue: %j',
    (_, settings, colour) => {
      const { fn } = model(settings);
      const out = new Float64Array(3);
      fn(colour[0], colour[1], colour[2], out);
      expect(hueOf(out)).toBeCloseTo(hueOf(colour), 6);
      expect(luma(out[0], out[1], out[2])).toBeCloseTo(greyCurve(settings, luma(...colour)), 9);
      // A faint colour stays faint: its distance from grey at most doubles.
      expect(chromaOf(out)).toBeLessThanOrEqual(2 * chromaOf(colour) + 1e-12);
      const black = new Float64Array(3);
      fn(0, 0, 0, black);
      expect(Math.max(...out)).toBeLessThan(black[0] + 0.1);
    },
  );

  it.each<[string, Settings, Colour]>([
    ['shadows lift a dark red', { Shadows2012: 30 }, [0.2, 0.1, 0.1]],
    ['shadows lift a muted teal', { Shadows2012: 50 }, [0.15, 0.3, 0.3]],
    ['highlights lower an orange', { Highlights2012: -60 }, [0.9, 0.6, 0.3]],
    ['blacks lower a dark olive', { Blacks2012: -50 }, [0.3, 0.3, 0.1]],
  ])('scale a colour whose gain is moderate: %s', (_, settings, colour) => {
    const { fn } = model(settings);
    const out = new Float64Array(3);
    fn(colour[0], colour[1], colour[2], out);
    const y = luma(...colour);
    const gain = greyCurve(settings, y) / y;
    expect(gain).toBeLessThan(2);
    out.forEach((value, at) => expect(value).toBeCloseTo(colour[at] * gain, 9));
  });

  it.each<[string, Colour]>([
    ['blue', [0, 0, 1]],
    ['red', [1, 0, 0]],
    ['magenta', [1, 0, 1]],
    ['dark orange', [0.5, 0.25, 0]],
  ])('change smoothly from black to %s', (_, colour) => {
    const { fn } = model({ Shadows2012: 50, Blacks2012: 30 });
    const out = new Float64Array(3);
    let previous = [NaN, NaN, NaN];
    let worst = 0;
    for (let k = 0; k <= 1024; k++) {
      const t = k / 1024;
      fn(colour[0] * t, colour[1] * t, colour[2] * t, out);
      if (k > 0) worst = Math.max(worst, ...[0, 1, 2].map((at) => Math.abs(out[at] - previous[at])));
      previous = [...out];
    }
    expect(worst).toBeLessThan(0.01);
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
