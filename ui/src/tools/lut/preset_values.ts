// What a preset file holds once read: its settings by name, as numbers, texts or tone-curve points.
import type { CurvePoint } from './tone_curve';

export type PresetValue = number | string | CurvePoint[];
export type PresetValues = Map<string, PresetValue>;

export interface Preset {
  name: string;
  values: PresetValues;
}

const DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

/** A finite decimal number, or null: no hexadecimal, no "Infinity", nothing that is not a number. */
export function decimalNumber(text: string): number | null {
  if (!DECIMAL.test(text)) return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

/** A setting's value: the trimmed text, less one leading "+", as a number when it is one. */
export function readValue(raw: string): number | string {
  let text = raw.trim();
  if (text.startsWith('+')) text = text.slice(1);
  const value = text === '' ? null : decimalNumber(text);
  return value === null ? text : value;
}
