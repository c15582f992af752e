// Settings of an ".xmp" preset: the crs: attributes, the crs: elements holding plain text, the tone
// curves as rdf:Seq point lists, and the name. The text is never evaluated; every pattern stops at
// the next "<" or quote, so a large or broken file costs time in proportion to its length.
import { readValue, type PresetValues } from './preset_values';
import type { CurvePoint } from './tone_curve';

const ATTRIBUTE = /crs:([A-Za-z0-9]+)="([^"]*)"/g;
const TEXT_ELEMENT = /<crs:([A-Za-z0-9]+)(?:\s[^<>]*)?>([^<]*)<\/crs:\1\s*>/g;
const CURVE_OPEN = /<crs:(ToneCurve[A-Za-z0-9]*)(?:\s[^<>]*)?>/g;
const CURVE_CLOSE = /<\/crs:(ToneCurve[A-Za-z0-9]*)\s*>/g;
const NUMBER = String.raw`(\d+(?:\.\d*)?|\.\d+)`;
const POINT = new RegExp(String.raw`<rdf:li(?:\s[^<>]*)?>\s*${NUMBER}\s*,\s*${NUMBER}\s*</rdf:li\s*>`, 'g');
const ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

export function decodeEntities(text: string): string {
  return text.replace(/&(amp|lt|gt|quot|apos);/g, (_, name: string) => ENTITIES[name]);
}

export function readXmp(text: string, values: PresetValues): string | null {
  for (const [, key, value] of text.matchAll(ATTRIBUTE)) values.set(key, readValue(value));
  for (const [, key, value] of text.matchAll(TEXT_ELEMENT)) values.set(key, readValue(value));
  readCurves(text, values);
  return readName(text);
}

// Each curve element runs from its opening tag to the next closing tag of the same name. The
// closing tags are indexed in one pass, so that many unclosed elements cannot make the search
// go over the rest of the text again and again.
function readCurves(text: string, values: PresetValues): void {
  const closings = new Map<string, { starts: number[]; ends: number[]; next: number }>();
  for (const match of text.matchAll(CURVE_CLOSE)) {
    const entry = closings.get(match[1]) ?? { starts: [], ends: [], next: 0 };
    entry.starts.push(match.index);
    entry.ends.push(match.index + match[0].length);
    closings.set(match[1], entry);
  }
  CURVE_OPEN.lastIndex = 0;
  for (let open = CURVE_OPEN.exec(text); open; open = CURVE_OPEN.exec(text)) {
    const entry = closings.get(open[1]);
    const contentStart = open.index + open[0].length;
    if (!entry) continue;
    while (entry.next < entry.starts.length && entry.starts[entry.next] < contentStart) entry.next++;
    if (entry.next === entry.starts.length) continue;
    const content = text.slice(contentStart, entry.starts[entry.next]);
    CURVE_OPEN.lastIndex = entry.ends[entry.next];
    if (!content.includes('<rdf:Seq')) continue;
    const points: CurvePoint[] = [];
    for (const [, x, y] of content.matchAll(POINT)) points.push([Number(x), Number(y)]);
    if (points.length > 0) values.set(open[1], points);
  }
}

function readName(text: string): string | null {
  const open = text.search(/<crs:Name[\s>]/);
  if (open < 0) return null;
  const close = text.indexOf('</crs:Name', open);
  const element = text.slice(open, close < 0 ? text.length : close);
  const alt = element.indexOf('<rdf:Alt');
  if (alt < 0) return null;
  const item = /<rdf:li(?:\s[^<>]*)?>([^<]*)<\/rdf:li\s*>/.exec(element.slice(alt));
  return item ? decodeEntities(item[1]).trim() : null;
}
