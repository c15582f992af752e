// The colour and tone model of a preset: its global settings turned into one function of an
// sRGB colour, and the report of what was converted, what a table cannot hold, and notes. The
// function writes into a caller's array and allocates nothing, since a table evaluates it for up
// to 274,625 colours in one go on the page's script thread.
import {
  clamp01,
  hslToRgb,
  HUE_BANDS,
  hueBandWeights,
  luma,
  rgbToHsl,
  smoothstep,
  srgbDecode,
  srgbEncode,
} from './colour';
import type { PresetValues } from './preset_values';
import { toneCurve, type Curve, type CurvePoint } from './tone_curve';

/** Writes the graded colour of (r, g, b), each in 0..1 and sRGB-encoded, into `out`. */
export type ColourFn = (r: number, g: number, b: number, out: Float64Array) => void;

export interface LutReport {
  applied: string[];
  ignored: string[];
  notes: string[];
}

const IGNORED: [string, string][] = [
  ['Clarity2012', 'Chiarezza'],
  ['Texture', 'Texture'],
  ['Sharpness', 'Nitidezza'],
  ['LuminanceSmoothing', 'Riduzione disturbo'],
  ['ColorNoiseReduction', 'Riduzione disturbo colore'],
  ['PostCropVignetteAmount', 'Vignettatura'],
  ['GrainAmount', 'Grana'],
  ['LensProfileEnable', 'Correzioni obiettivo'],
  ['VignetteAmount', 'Vignettatura obiettivo'],
];
const LOCAL_ADJUSTMENTS = [
  'MaskGroupBasedCorrections',
  'PaintBasedCorrections',
  'GradientBasedCorrections',
  'CircularGradientBasedCorrections',
];

// Grading regions: [hue, saturation, luminance] settings of shadows, midtones, highlights, global.
const REGIONS = [
  ['SplitToningShadowHue', 'SplitToningShadowSaturation', 'ColorGradeShadowLum'],
  ['ColorGradeMidtoneHue', 'ColorGradeMidtoneSat', 'ColorGradeMidtoneLum'],
  ['SplitToningHighlightHue', 'SplitToningHighlightSaturation', 'ColorGradeHighlightLum'],
  ['ColorGradeGlobalHue', 'ColorGradeGlobalSat', 'ColorGradeGlobalLum'],
] as const;

// Calibration primaries: centre hue, hue setting, saturation setting.
const PRIMARIES = [
  [0, 'RedHue', 'RedSaturation'],
  [120, 'GreenHue', 'GreenSaturation'],
  [240, 'BlueHue', 'BlueSaturation'],
] as const;

// Every setting the model reads as a number, to report those whose value is not one.
const NUMERIC_SETTINGS = [
  'IncrementalTemperature', 'IncrementalTint', 'Exposure2012', 'Exposure', 'Contrast2012', 'Dehaze',
  'Highlights2012', 'Shadows2012', 'Whites2012', 'Blacks2012', 'ParametricShadows', 'ParametricDarks',
  'ParametricLights', 'ParametricHighlights', 'ParametricShadowSplit', 'ParametricMidtoneSplit',
  'ParametricHighlightSplit',
  ...['HueAdjustment', 'SaturationAdjustment', 'LuminanceAdjustment', 'GrayMixer'].flatMap((kind) =>
    HUE_BANDS.map((band) => kind + band),
  ),
  'Saturation', 'Vibrance', ...PRIMARIES.flatMap(([, hue, sat]) => [hue, sat]), 'ShadowTint',
  ...REGIONS.flat(), 'SplitToningBalance', 'ColorGradeBlending',
];

/** A tone amount's share at luma y: lifting acts on what is below white, lowering on what is above black. */
function toneWeight(amount: number, y: number): number {
  return amount > 0 ? amount * (1 - y) : amount * y;
}

/** The largest factor by which the tones may scale a colour's distance from grey. */
const MAX_TONE_GAIN = 2;

/**
 * The factor by which the tones scale a colour of luma y, brightest channel top, towards luma
 * target; the rest of the change is added to all three channels alike. Scaling and adding equally
 * both keep the hue, and a grey lands on target whatever the factor. Scaling alone (target / y)
 * has no bound near black: it would turn a faint near-black blue into full blue. So the factor is
 * held to MAX_TONE_GAIN, and to what keeps the brightest channel within 1; it stays continuous.
 */
function toneGain(y: number, target: number, top: number): number {
  let gain = target < MAX_TONE_GAIN * y ? target / y : MAX_TONE_GAIN;
  if (top > y) gain = Math.min(gain, (1 - target) / (top - y));
  return gain;
}

export const NO_ADJUSTMENT_NOTE =
  "Il preset non contiene regolazioni di colore o tono: la LUT non cambia l'immagine.";

/** The preset's colour function and its report. */
export function presetColourModel(values: PresetValues): { fn: ColourFn; report: LutReport } {
  const number = (key: string, initial = 0): number => {
    const value = values.get(key);
    return typeof value === 'number' ? value : initial;
  };
  const prime = (key: string, initial = 0): number => number(key, initial) / 100;
  const points = (key: string): CurvePoint[] | null => {
    const value = values.get(key);
    return Array.isArray(value) ? value : null;
  };
  const notes: string[] = [];

  const temperature = values.get('Temperature');
  if (typeof temperature === 'number' && values.get('WhiteBalance') !== 'As Shot') {
    notes.push(
      `Il preset imposta una temperatura assoluta (${String(temperature)} K) pensata per file raw: ` +
        'non è traducibile in una LUT ed è stata ignorata.',
    );
  }

  const temp = prime('IncrementalTemperature');
  const tint = prime('IncrementalTint');
  const gainR = 1 + 0.22 * temp;
  const gainB = 1 - 0.22 * temp;
  const gainG = 1 - 0.12 * tint;
  const norm = luma(gainR, gainG, gainB);

  const e2012 = values.get('Exposure2012');
  const eOld = values.get('Exposure');
  const exposure = typeof e2012 === 'number' ? e2012 : typeof eOld === 'number' ? eOld : 0;
  const multiplier = 2 ** exposure;
  const soften = exposure > 0 || gainR > 1.0001 || gainB > 1.0001;

  const contrast = prime('Contrast2012') + 0.4 * prime('Dehaze');
  const contrastK = Math.min(1, Math.max(-1, contrast));

  const hl = prime('Highlights2012');
  const sh = prime('Shadows2012');
  const wh = prime('Whites2012');
  const bl = prime('Blacks2012');
  const tones = hl !== 0 || sh !== 0 || wh !== 0 || bl !== 0;

  const ps = prime('ParametricShadows');
  const pd = prime('ParametricDarks');
  const pl = prime('ParametricLights');
  const ph = prime('ParametricHighlights');
  const s1 = prime('ParametricShadowSplit', 25);
  const s2 = prime('ParametricMidtoneSplit', 50);
  const s3 = prime('ParametricHighlightSplit', 75);
  const parametric = ps !== 0 || pd !== 0 || pl !== 0 || ph !== 0;
  const bump = (x: number, lo: number, hi: number) =>
    x <= lo || x >= hi ? 0 : Math.sin((Math.PI * (x - lo)) / (hi - lo));
  const param = (x: number) =>
    x +
    0.18 *
      (1.2 * ps * bump(x, 0, s1 + (s2 - s1) * 0.5) +
        pd * bump(x, 0.5 * s1, s2 + 0.1) +
        pl * bump(x, s2 - 0.1, s3 + (1 - s3) * 0.5) +
        1.2 * ph * bump(x, s3, 1));

  const master = toneCurve(points(values.has('ToneCurvePV2012') ? 'ToneCurvePV2012' : 'ToneCurve'));
  const redCurve = toneCurve(points('ToneCurvePV2012Red'));
  const greenCurve = toneCurve(points('ToneCurvePV2012Green'));
  const blueCurve = toneCurve(points('ToneCurvePV2012Blue'));

  const bandHue = Float64Array.from(HUE_BANDS, (band) => prime('HueAdjustment' + band));
  const bandSat = Float64Array.from(HUE_BANDS, (band) => prime('SaturationAdjustment' + band));
  const bandLum = Float64Array.from(HUE_BANDS, (band) => prime('LuminanceAdjustment' + band));
  const hsl = [...bandHue, ...bandSat, ...bandLum].some((value) => value !== 0);

  const grayValue = values.get('ConvertToGrayscale');
  const grey = grayValue === 'True' || grayValue === 1;
  const mixer = Float64Array.from(HUE_BANDS, (band) => prime('GrayMixer' + band));

  const saturation = prime('Saturation');
  const vibrance = prime('Vibrance');

  const primaries = PRIMARIES.map(([centre, hue, sat]) => ({
    centre,
    hue: prime(hue),
    sat: prime(sat),
  })).filter((primary) => primary.hue !== 0 || primary.sat !== 0);
  const shadowTint = prime('ShadowTint');
  const calibration = primaries.length > 0 || shadowTint !== 0;

  const scratch = new Float64Array(3);
  const regions = REGIONS.map(([hue, sat, lum]) => {
    hslToRgb(number(hue), 1, 0.5, scratch);
    const y = luma(scratch[0], scratch[1], scratch[2]);
    return { dir: [scratch[0] - y, scratch[1] - y, scratch[2] - y], sat: prime(sat), lum: prime(lum) };
  });
  const grading = regions.some((region) => region.sat !== 0 || region.lum !== 0);
  const balance = prime('SplitToningBalance');
  const blending = prime('ColorGradeBlending', 50);
  const shift = 0.25 * balance;
  const spread = 0.25 + 0.5 * blending;
  // Tint per region, scaled once: 0.3 × saturation × direction.
  const tintOf = regions.map((region) => region.dir.map((d) => 0.3 * region.sat * d));
  const [shadowTintRgb, midTintRgb, highTintRgb, globalTintRgb] = tintOf;
  const [shadowLum, midLum, highLum, globalLum] = regions.map((region) => region.lum);

  const soft = (x: number) => (!soften || x <= 0.8 ? x : 0.8 + 0.2 * Math.tanh((x - 0.8) / 0.2));
  const smooth = (x: number) => x * x * (3 - 2 * x);
  const applyContrast = (x: number) => {
    const c = clamp01(x);
    return c + 0.7 * contrastK * (smooth(c) - c);
  };
  const curveOf = (curve: Curve | null, x: number) => (curve ? curve(clamp01(x)) : x);
  const weights = new Float64Array(8);
  const hslScratch = new Float64Array(3);

  const scale = multiplier / norm;
  // A grid varies red fastest: green and blue repeat from one call to the next.
  let lastG = NaN;
  let lastB = NaN;
  let softG = 0;
  let softB = 0;

  const fn: ColourFn = (inR, inG, inB, out) => {
    // 1–2: linear light with white balance and exposure, back to sRGB with a soft shoulder.
    if (inG !== lastG) {
      lastG = inG;
      softG = soft(srgbEncode(srgbDecode(inG) * gainG * scale));
    }
    if (inB !== lastB) {
      lastB = inB;
      softB = soft(srgbEncode(srgbDecode(inB) * gainB * scale));
    }
    let r = soft(srgbEncode(srgbDecode(inR) * gainR * scale));
    let g = softG;
    let b = softB;

    if (contrast !== 0) {
      r = applyContrast(r);
      g = applyContrast(g);
      b = applyContrast(b);
    }

    if (tones) {
      const y = luma(r, g, b);
      const delta =
        0.45 * toneWeight(hl, y) * smoothstep(0.45, 0.95, y) +
        0.45 * toneWeight(sh, y) * (1 - smoothstep(0.05, 0.55, y)) +
        0.35 * toneWeight(wh, y) * smoothstep(0.7, 1, y) +
        0.35 * toneWeight(bl, y) * (1 - smoothstep(0, 0.3, y));
      const target = clamp01(y + delta);
      const gain = toneGain(y, target, Math.max(r, g, b));
      const lift = target - gain * y;
      r = r * gain + lift;
      g = g * gain + lift;
      b = b * gain + lift;
    }

    if (parametric) {
      r = param(clamp01(r));
      g = param(clamp01(g));
      b = param(clamp01(b));
    }

    if (master) {
      r = master(clamp01(r));
      g = master(clamp01(g));
      b = master(clamp01(b));
    }
    r = clamp01(curveOf(redCurve, r));
    g = clamp01(curveOf(greenCurve, g));
    b = clamp01(curveOf(blueCurve, b));

    rgbToHsl(r, g, b, hslScratch);
    let h = hslScratch[0];
    let s = hslScratch[1];
    let l = hslScratch[2];

    if (hsl && s > 1e-4) {
      hueBandWeights(h, weights);
      let dh = 0;
      let ds = 0;
      let dl = 0;
      for (let k = 0; k < 8; k++) {
        dh += weights[k] * bandHue[k];
        ds += weights[k] * bandSat[k];
        dl += weights[k] * bandLum[k];
      }
      h += 30 * dh;
      s *= 1 + ds;
      l += 0.3 * dl * Math.min(1, 1.5 * s) * (dl > 0 ? 1 - l : l) * 2;
    }

    for (let at = 0; at < primaries.length; at++) {
      const primary = primaries[at];
      const dist = Math.abs(((h - primary.centre + 540) % 360) - 180);
      const c = dist < 90 ? Math.cos(((dist / 90) * Math.PI) / 2) : 0;
      const w = c * c;
      h += 20 * w * primary.hue;
      s *= 1 + 0.6 * w * primary.sat;
    }

    if (vibrance !== 0) {
      s = vibrance > 0 ? s + 1.2 * vibrance * (1 - s) * s : s * (1 + vibrance * (1 - 0.5 * s));
    }
    if (saturation !== 0) s *= 1 + saturation;

    hslToRgb(h, clamp01(s), clamp01(l), hslScratch);
    r = hslScratch[0];
    g = hslScratch[1];
    b = hslScratch[2];

    if (grey) {
      rgbToHsl(r, g, b, hslScratch);
      hueBandWeights(hslScratch[0], weights);
      let mix = 0;
      for (let k = 0; k < 8; k++) mix += weights[k] * mixer[k];
      const value = clamp01(luma(r, g, b) * (1 + 0.6 * mix * Math.min(1, 2 * hslScratch[1])));
      r = value;
      g = value;
      b = value;
    }

    if (grading) {
      const y = luma(r, g, b);
      const ws = 1 - smoothstep(0, 0.5 + shift + 0.3 * spread, y);
      const wh = smoothstep(0.5 + shift - 0.3 * spread, 1, y);
      const wm = Math.max(0, 1 - Math.abs(y - 0.5 - shift) / (0.3 + 0.3 * spread));
      r += ws * shadowTintRgb[0] + wm * midTintRgb[0] + wh * highTintRgb[0] + globalTintRgb[0];
      g += ws * shadowTintRgb[1] + wm * midTintRgb[1] + wh * highTintRgb[1] + globalTintRgb[1];
      b += ws * shadowTintRgb[2] + wm * midTintRgb[2] + wh * highTintRgb[2] + globalTintRgb[2];
      const lum = 0.15 * (shadowLum * ws + midLum * wm + highLum * wh + globalLum);
      r += lum;
      g += lum;
      b += lum;
    }

    if (shadowTint !== 0) {
      const e = 1 - smoothstep(0, 0.45, luma(r, g, b));
      g -= 0.06 * shadowTint * e;
      r += 0.03 * shadowTint * e;
      b += 0.03 * shadowTint * e;
    }

    out[0] = clamp01(r);
    out[1] = clamp01(g);
    out[2] = clamp01(b);
  };

  const applied: string[] = [];
  const add = (condition: boolean, label: string) => {
    if (condition) applied.push(label);
  };
  add(temp !== 0 || tint !== 0, 'Bilanciamento del bianco (relativo)');
  add(exposure !== 0, 'Esposizione');
  add(number('Contrast2012') !== 0, 'Contrasto');
  add(number('Dehaze') !== 0, 'Foschia (approssimata)');
  add(tones, 'Luci, ombre, bianchi e neri');
  add(parametric, 'Curva parametrica');
  add(master !== null, 'Curva di viraggio');
  add(redCurve !== null || greenCurve !== null || blueCurve !== null, 'Curve dei canali R, G, B');
  add(hsl, 'HSL / Colore');
  add(grey, 'Bianco e nero');
  add(saturation !== 0, 'Saturazione');
  add(vibrance !== 0, 'Vividezza');
  add(calibration, 'Calibrazione (approssimata)');
  add(grading, 'Color grading / viraggio diviso');

  const ignored: string[] = [];
  for (const [key, label] of IGNORED) {
    const value = values.get(key);
    const set = (typeof value === 'number' && value !== 0) || value === 'True';
    if (set && !ignored.includes(label)) ignored.push(label);
  }
  if ([...values.keys()].some((key) => LOCAL_ADJUSTMENTS.some((part) => key.includes(part)))) {
    ignored.push('Maschere e regolazioni locali');
  }

  if (typeof values.get('Look') === 'string' || typeof values.get('LookName') === 'string') {
    notes.push(
      'Il preset usa anche un profilo creativo di Lightroom: non è incluso nel file e non può essere ricostruito.',
    );
  }
  const unreadable = NUMERIC_SETTINGS.filter(
    (key) => values.has(key) && typeof values.get(key) !== 'number',
  );
  if (unreadable.length > 0) {
    notes.push(`Valori non numerici, ignorati: ${unreadable.join(', ')}.`);
  }

  return { fn, report: { applied, ignored, notes } };
}
