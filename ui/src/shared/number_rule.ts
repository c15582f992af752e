// The limits of a number the user types: the fields bring a value inside them, and the engines
// refuse a stored value outside them rather than hand it to ffmpeg.
export interface NumberRule {
  min: number;
  max: number;
  /** Whole numbers only (a pixel size, a frame rate, a count). */
  whole?: boolean;
}

/** The value inside the rule: the nearest whole number first (halves upward), then into min..max. */
export function heldToRule(value: number, rule: NumberRule): number {
  const rounded = rule.whole ? Math.floor(value + 0.5) : value;
  return Math.min(rule.max, Math.max(rule.min, rounded));
}

/**
 * Why a value read from a stored record cannot be used, or null: not a number, or outside
 * min..max. A fraction in a whole-number field is left to the caller, which rounds it.
 */
export function ruleProblem(label: string, value: unknown, rule: NumberRule): string | null {
  if (typeof value !== 'number' || !Number.isFinite(value)) return `${label}: il valore non è un numero`;
  if (value < rule.min || value > rule.max) {
    return `${label} deve essere tra ${rule.min} e ${rule.max}, non ${value}`;
  }
  return null;
}
