// How numbers are written into ffmpeg arguments. Decimal rounding sends halves upward on the
// decimal value as written, so 0.0625 gives 0.063 and 1.0005 gives 1.001 although the binary
// double of 1.0005 lies a hair below the half.

/** The nearest integer, halves upward (48.5 gives 49). */
export function nearestInt(value: number): number {
  return Math.round(value);
}

// value × 10^decimals rounded to an integer, with the binary noise of the product removed first.
function scaledInteger(value: number, decimals: number): number {
  const scaled = value * 10 ** decimals;
  return Math.round(Number(scaled.toPrecision(15)));
}

/** Shortest exact decimal form: 2, 0.5, 12.5 (never an exponent). */
export function shortest(value: number): string {
  if (Object.is(value, -0)) return '0';
  const text = String(value);
  if (!/e/i.test(text)) return text;
  // Very large or very small magnitudes: write the digits out in full.
  const [mantissa, exponentText] = text.toLowerCase().split('e');
  const exponent = Number(exponentText);
  const negative = mantissa.startsWith('-');
  const digits = mantissa.replace('-', '').replace('.', '');
  const pointAt = mantissa.replace('-', '').indexOf('.');
  const integerDigits = (pointAt < 0 ? digits.length : pointAt) + exponent;
  let out: string;
  if (integerDigits <= 0) out = '0.' + '0'.repeat(-integerDigits) + digits;
  else if (integerDigits >= digits.length) out = digits + '0'.repeat(integerDigits - digits.length);
  else out = digits.slice(0, integerDigits) + '.' + digits.slice(integerDigits);
  return (negative ? '-' : '') + out;
}

/** Exactly three digits after the point, halves upward (12.5 gives 12.500). */
export function fixed3(value: number): string {
  const units = scaledInteger(value, 3);
  const negative = units < 0;
  const digits = String(Math.abs(units)).padStart(4, '0');
  const text = digits.slice(0, -3) + '.' + digits.slice(-3);
  return negative ? '-' + text : text;
}

/** Brought to `decimals` decimals (halves upward), then written in its shortest form. */
export function roundedShortest(value: number, decimals: number): string {
  return shortest(scaledInteger(value, decimals) / 10 ** decimals);
}
