// The colour arithmetic the preset model is built from, in double precision. The conversions write
// into a caller's scratch array, so that sampling a table allocates nothing per colour.

/** 0 below 0, 1 above 1, else x. */
export function clamp01(x: number): number {
  return x < 0 ? 0 : x > 1 ? 1 : x;
}

/** Hermite smooth step of x between a and b. */
export function smoothstep(a: number, b: number, x: number): number {
  const t = clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}

export function srgbDecode(c: number): number {
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export function srgbEncode(c: number): number {
  return c <= 0.0031308 ? c * 12.92 : 1.055 * Math.max(0, c) ** (1 / 2.4) - 0.055;
}

export function luma(r: number, g: number, b: number): number {
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** Writes (hue in degrees, saturation, lightness) of an RGB colour into `out`. */
export function rgbToHsl(r: number, g: number, b: number, out: Float64Array): void {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  if (max - min < 1e-9) {
    out[0] = 0;
    out[1] = 0;
    out[2] = l;
    return;
  }
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  let h: number;
  if (max === r) h = ((g - b) / d + (g < b ? 6 : 0)) * 60;
  else if (max === g) h = ((b - r) / d + 2) * 60;
  else h = ((r - g) / d + 4) * 60;
  out[0] = h;
  out[1] = s;
  out[2] = l;
}

/** Writes the RGB colour of (hue in degrees, saturation, lightness) into `out`. */
export function hslToRgb(hue: number, s: number, l: number, out: Float64Array): void {
  const h = ((hue % 360) + 360) % 360;
  const c = (1 - Math.abs(2 * l - 1)) * s;
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1));
  const m = l - c / 2;
  // The sector of the hue orders the three components (C, X, 0).
  let r: number, g: number, b: number;
  if (h < 60) {
    r = c; g = x; b = 0;
  } else if (h < 120) {
    r = x; g = c; b = 0;
  } else if (h < 180) {
    r = 0; g = c; b = x;
  } else if (h < 240) {
    r = 0; g = x; b = c;
  } else if (h < 300) {
    r = x; g = 0; b = c;
  } else {
    r = c; g = 0; b = x;
  }
  out[0] = r + m;
  out[1] = g + m;
  out[2] = b + m;
}

/** The eight hue bands of the presets' per-band settings, with their centres in degrees. */
export const HUE_BANDS = ['Red', 'Orange', 'Yellow', 'Green', 'Aqua', 'Blue', 'Purple', 'Magenta'] as const;
const CENTRES = [0, 30, 60, 120, 180, 240, 270, 300, 360];

/**
 * The weight of each hue band at a hue: the band whose range holds it and the next one share the
 * weight along a smooth step; a hue outside [0, 360) weighs nothing anywhere.
 */
export function hueBandWeights(h: number, out: Float64Array = new Float64Array(8)): Float64Array {
  out.fill(0);
  if (!(h >= 0 && h < 360)) return out;
  let k = 0;
  while (h >= CENTRES[k + 1]) k++;
  const a = (h - CENTRES[k]) / (CENTRES[k + 1] - CENTRES[k]);
  const o = a * a * (3 - 2 * a);
  out[k] = 1 - o;
  out[(k + 1) % 8] = o;
  return out;
}
