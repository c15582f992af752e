// Settings of an ".lrtemplate" preset (a Lua table, read as text and never run): the settings
// table's "Key = value," entries, its brace tables of tone-curve numbers, and the title. Every
// pattern starts at a word boundary and stops at the next brace, quote or comma, so a large or
// broken file costs time in proportion to its length.
import { decimalNumber, readValue, type PresetValues } from './preset_values';
import type { CurvePoint } from './tone_curve';

const SETTINGS_START = /\bsettings\s*=\s*\{/;
const TABLE = /\b([A-Za-z0-9_]+)\s*=\s*\{([^{}]*)\}/g;
const ENTRY = /\b([A-Za-z0-9_]+)\s*=\s*(-?[0-9.]+|true|false|"[^"]*")\s*,/g;
const TITLE = /\btitle\s*=\s*(?:ZSTR\s*)?"([^"]*)"/;
const LOCALISATION_KEY = /^\$\$\$\/[^=]*=/;

export function readLrtemplate(text: string, values: PresetValues): string | null {
  const start = SETTINGS_START.exec(text);
  const body = start ? text.slice(start.index + start[0].length, text.lastIndexOf('}')) : text;

  for (const [, key, items] of body.matchAll(TABLE)) {
    if (!key.startsWith('ToneCurve')) continue;
    const numbers: number[] = [];
    for (const item of items.split(',')) {
      const trimmed = item.trim();
      const value = trimmed === '' ? 0 : decimalNumber(trimmed);
      if (value !== null) numbers.push(value);
    }
    if (numbers.length < 4) continue;
    const points: CurvePoint[] = [];
    for (let at = 0; at + 1 < numbers.length; at += 2) points.push([numbers[at], numbers[at + 1]]);
    values.set(key, points);
  }

  for (const [, key, raw] of body.matchAll(ENTRY)) {
    if (values.has(key)) continue;
    if (raw === 'true') values.set(key, 'True');
    else if (raw === 'false') values.set(key, 'False');
    else if (raw.startsWith('"')) values.set(key, raw.slice(1, -1));
    else values.set(key, readValue(raw));
  }

  const title = TITLE.exec(text);
  return title ? title[1].replace(LOCALISATION_KEY, '') : null;
}
