// Reading values of the prober's JSON.
import type { StreamInfo } from './media_info';

type Json = Record<string, unknown>;

export function isObject(value: unknown): value is Json {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** A number or numeric text that is finite and above 0; else nothing. */
export function positiveNumber(value: unknown): number | undefined {
  if (typeof value !== 'number' && typeof value !== 'string') return undefined;
  if (typeof value === 'string' && value.trim() === '') return undefined;
  const number = Number(value);
  return Number.isFinite(number) && number > 0 ? number : undefined;
}

/** "n/d" as frames per second, to three decimals; nothing outside (0, 1000). */
export function frameRate(value: unknown): number | undefined {
  if (typeof value !== 'string' || value === '') return undefined;
  const [numeratorText, denominatorText] = value.split('/');
  const numerator = Number(numeratorText);
  const denominator = denominatorText === undefined ? NaN : Number(denominatorText);
  const rate = Number.isNaN(denominator) || denominator === 0 ? numerator : numerator / denominator;
  if (!Number.isFinite(rate) || rate <= 0 || rate >= 1000) return undefined;
  return Math.round(rate * 1000) / 1000;
}

/** A number or numeric text that is finite (start times may be negative); else nothing. */
export function finiteNumber(value: unknown): number | undefined {
  if (typeof value !== 'number' && typeof value !== 'string') return undefined;
  if (typeof value === 'string' && value.trim() === '') return undefined;
  const number = Number(value);
  return Number.isFinite(number) ? number : undefined;
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function count(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

/** Sets only the keys that have a value, so absent fields stay absent. */
function withValues<T extends object>(record: T): T {
  for (const key of Object.keys(record) as (keyof T)[]) {
    if (record[key] === undefined) delete record[key];
  }
  return record;
}

export function readStream(stream: Json): StreamInfo {
  const tags = isObject(stream.tags) ? stream.tags : {};
  const disposition = isObject(stream.disposition) ? stream.disposition : {};
  const type = text(stream.codec_type) ?? '';
  return withValues<StreamInfo>({
    index: count(stream.index) ?? 0,
    type,
    codec: text(stream.codec_name) ?? 'sconosciuto',
    language: text(tags.language),
    title: text(tags.title),
    width: count(stream.width),
    height: count(stream.height),
    fps: frameRate(stream.avg_frame_rate) ?? frameRate(stream.r_frame_rate),
    channels: count(stream.channels),
    sampleRate: positiveNumber(stream.sample_rate),
    bitRate: positiveNumber(stream.bit_rate),
    bitDepth: positiveNumber(stream.bits_per_raw_sample) ?? positiveNumber(stream.bits_per_sample),
    duration: positiveNumber(stream.duration),
    startTime: finiteNumber(stream.start_time),
    fileName: text(tags.filename),
    extradataSize: count(stream.extradata_size),
    isCover: type === 'video' && disposition.attached_pic === 1,
  });
}

export function readTags(value: unknown): Record<string, string> | undefined {
  if (!isObject(value)) return undefined;
  const tags: Record<string, string> = {};
  for (const [key, tag] of Object.entries(value)) tags[key] = String(tag);
  return tags;
}

export { text as readText, withValues };
