// The building blocks of a conversion's ffmpeg command lines: trim window, filters, quality
// numbers, encoder and codec arguments, metadata and the custom command's splitting.
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import type { ConversionPreset } from '../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../services/presets/conversion_settings';
import { fixed3, nearestInt, roundedShortest, shortest } from './ffmpeg_numbers';
import {
  audioCodecOf,
  FALLBACK_VIDEO_ENCODER,
  VIDEO_ENCODERS,
  type Container,
  type EncoderCaps,
  type QualityNumbers,
  type VideoEncoder,
} from './encoders';

export interface TrimWindow {
  start: number;
  end: number | null;
  /** Output seconds after the speed change. */
  duration: number;
  /** The speed factor in use (1 for zero, negative or missing). */
  speed: number;
  /** The probed duration, 0 when unknown. */
  probed: number;
}

const RINGTONE_SECONDS = 40;

export function probedDuration(info: MediaInfo): number {
  const duration = info.duration;
  return typeof duration === 'number' && Number.isFinite(duration) && duration > 0 ? duration : 0;
}

export function speedOf(settings: ConversionSettings): number {
  return settings.speed > 0 ? settings.speed : 1;
}

export function trimWindow(
  info: MediaInfo,
  settings: ConversionSettings,
  preset: ConversionPreset,
): TrimWindow {
  const probed = probedDuration(info);
  const start = Math.max(0, settings.trimStart ?? 0);
  let end: number | null = null;
  if (settings.trimEnd !== null && settings.trimEnd !== undefined && settings.trimEnd > start) {
    end = probed > 0 ? Math.min(settings.trimEnd, probed) : settings.trimEnd;
  }
  const speed = speedOf(settings);
  if (preset.id === 'ringtone' && (end ?? probed) - start > RINGTONE_SECONDS * speed) {
    end = start + RINGTONE_SECONDS * speed;
  }
  const duration = Math.max(0, ((end ?? probed) - start) / speed);
  return { start, end, duration, speed, probed };
}

/** "-ss" and "-to" as input options (so "-to" is a position in the source), then "-i". */
export function inputArgs(path: string, window: TrimWindow): string[] {
  const args: string[] = [];
  if (window.start > 0) args.push('-ss', fixed3(window.start));
  if (window.end !== null) args.push('-to', fixed3(window.end));
  args.push('-i', path);
  return args;
}

/**
 * A path as a value inside a filter argument. The graph and the filter's options each remove one
 * level of backslash escapes, so a literal backslash (a real character in a Linux file name)
 * needs four, and a quote or colon survives the first level as an escaped character.
 */
export function escapeFilterPath(path: string): string {
  let out = '';
  for (const char of path) {
    if (char === '\\') out += '\\\\\\\\';
    else if (char === "'") out += "\\\\\\'";
    else if (char === ':') out += '\\\\:';
    else if (char === '[' || char === ']' || char === ',' || char === ';') out += '\\' + char;
    else out += char;
  }
  return out;
}

/** A path inside an image-sequence pattern, where "%%" stands for one "%". */
export function patternSafe(path: string): string {
  return path.replace(/%/g, '%%');
}

function customSide(value: number | null | undefined): number {
  if (value === null || value === undefined || !(value > 0)) return -2;
  const side = nearestInt(value);
  return side > 0 && side % 2 === 1 ? side - 1 : side;
}

function scaleFilter(settings: ConversionSettings): string | null {
  const resolution = settings.resolution;
  if (resolution === 'keep') return null;
  if (resolution === 'custom') {
    const width = customSide(settings.customWidth);
    const height = customSide(settings.customHeight);
    if (width === -2 && height === -2) return null;
    return `scale=${width}:${height}:flags=lanczos`;
  }
  const bound = shortest(Number(resolution));
  return (
    `scale=w='if(gt(iw,ih),-2,min(${bound},iw))':` +
    `h='if(gt(iw,ih),min(${bound},ih),-2)':flags=lanczos`
  );
}

/** Crop, scale, rotation, mirrors and LUT, in that order. */
export function geometryChain(settings: ConversionSettings): string[] {
  const chain: string[] = [];
  const crop = settings.crop;
  if (crop && crop.w > 0 && crop.h > 0) {
    const side = (value: number) => shortest(nearestInt(value));
    chain.push(`crop=${side(crop.w)}:${side(crop.h)}:${side(crop.x)}:${side(crop.y)}`);
  }
  const scale = scaleFilter(settings);
  if (scale) chain.push(scale);
  if (settings.rotate === 90) chain.push('transpose=1');
  else if (settings.rotate === 270) chain.push('transpose=2');
  else if (settings.rotate === 180) chain.push('hflip', 'vflip');
  if (settings.flipH) chain.push('hflip');
  if (settings.flipV) chain.push('vflip');
  if (settings.lutFile) {
    chain.push(`lut3d=file=${escapeFilterPath(settings.lutFile)}:interp=tetrahedral`);
  }
  return chain;
}

/**
 * Whether the picture can leave the geometry chain with an odd width or height. Custom sizes and
 * the sides that scale derives (-2) are always even; a bound on the shorter side keeps an odd
 * source side that is already below the bound. Unknown sizes count as possibly odd.
 */
export function mayHaveOddSize(info: MediaInfo, settings: ConversionSettings): boolean {
  let width = info.width;
  let height = info.height;
  const crop = settings.crop;
  if (crop && crop.w > 0 && crop.h > 0) {
    width = nearestInt(crop.w);
    height = nearestInt(crop.h);
  }
  if (width === undefined || height === undefined) return true;
  const scale = scaleFilter(settings);
  if (scale !== null) {
    if (settings.resolution === 'custom') return false;
    const bound = Number(settings.resolution);
    if (width > height) return Math.min(bound, height) % 2 !== 0;
    return Math.min(bound, width) % 2 !== 0;
  }
  return width % 2 !== 0 || height % 2 !== 0;
}

/** Drops a last odd row or column. */
export const EVEN_SIZE_CROP = 'crop=trunc(iw/2)*2:trunc(ih/2)*2';

/** atempo steps for the speed (each within 0.5..2), then the volume. */
export function audioChain(settings: ConversionSettings): string[] {
  const chain: string[] = [];
  const speed = speedOf(settings);
  if (speed !== 1) {
    let rest = speed;
    while (rest > 2) {
      chain.push('atempo=2');
      rest /= 2;
    }
    while (rest < 0.5) {
      chain.push('atempo=0.5');
      rest *= 2;
    }
    if (Math.abs(rest - 1) > 0.000001) chain.push(`atempo=${roundedShortest(rest, 6)}`);
  }
  const volume = settings.volume;
  if (volume !== null && volume !== undefined && Math.abs(volume - 1) > 0.000001) {
    chain.push(`volume=${roundedShortest(volume, 3)}`);
  }
  return chain;
}

function held(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

/** The quality numbers of each encoder family, from the 0..100 quality setting. */
export function qualityNumbers(quality: number): QualityNumbers {
  const q = held(quality, 0, 100);
  const crf = held(nearestInt(35 - 0.19 * q), 0, 51);
  return {
    crf,
    x265: held(crf + 4, 0, 51),
    av1: held(nearestInt(50 - 0.3 * q), 10, 63),
    vp9: held(nearestInt(48 - 0.28 * q), 4, 63),
    qscale: held(nearestInt(20 - 0.18 * q), 2, 31),
    videotoolbox: held(nearestInt(q), 1, 100),
    proresProfile: q >= 90 ? 3 : q >= 50 ? 2 : q >= 25 ? 1 : 0,
  };
}

export function jpegFrameQuality(imageQuality: number): number {
  return held(nearestInt(31 - 0.29 * imageQuality), 2, 31);
}

/**
 * The encoder of a preset's `vcodec`: a tested hardware encoder of the family when hardware is
 * asked for, else the family's first usable software encoder; the fallback for no or an unknown
 * family.
 */
export function chooseVideoEncoder(
  vcodec: string | undefined,
  hwAccel: boolean,
  caps: EncoderCaps,
): VideoEncoder {
  const family = VIDEO_ENCODERS.filter((encoder) => encoder.family === vcodec);
  const hardware = hwAccel
    ? family.find((encoder) => encoder.hardware && caps.hwEncoders.includes(encoder.name))
    : undefined;
  const software = family.find((encoder) => !encoder.hardware && (encoder.usable?.(caps) ?? true));
  return hardware ?? software ?? FALLBACK_VIDEO_ENCODER;
}

/** "-c:v" and the encoder's arguments; `withQuality` false leaves the quality to a bitrate. */
export function videoEncoderArgs(
  encoder: VideoEncoder,
  quality: QualityNumbers,
  container: Container,
  withQuality = true,
): string[] {
  return [
    '-c:v',
    encoder.name,
    ...encoder.lead,
    ...(withQuality ? encoder.quality(quality) : []),
    ...encoder.trail(quality, container),
  ];
}

/**
 * Codec, bitrate, sample rate and channels. `sourceChannels` is the channel count of the audio
 * stream used, for the encoders that refuse some surround sources as they are.
 */
export function audioCodecArgs(
  acodec: string | undefined,
  settings: ConversionSettings,
  sourceChannels?: number,
): string[] {
  const codec = audioCodecOf(acodec);
  const args = ['-c:a', codec.encoder];
  if (codec.bitrate) args.push('-b:a', `${nearestInt(settings.audioBitrate)}k`);
  if (typeof settings.sampleRate === 'number') args.push('-ar', shortest(settings.sampleRate));
  else if (codec.keptRate !== undefined) args.push('-ar', shortest(codec.keptRate));
  if (settings.channels !== 'keep') args.push('-ac', shortest(settings.channels));
  else if (sourceChannels !== undefined && sourceChannels > 2 && codec.surroundChannels) {
    args.push('-ac', shortest(codec.surroundChannels(sourceChannels)));
  }
  return args;
}

/** The audio stream a conversion uses: the chosen index, else the first audio stream. */
export function usedAudioStream(
  info: MediaInfo,
  audioTrack: number | null,
): StreamInfo | undefined {
  if (audioTrack === null || audioTrack === undefined) {
    return info.streams.find((stream) => stream.type === 'audio');
  }
  return info.streams.find((stream) => stream.index === audioTrack);
}

export function metadataArgs(settings: ConversionSettings): string[] {
  const args: string[] = [];
  if (settings.stripMetadata) args.push('-map_metadata', '-1', '-map_chapters', '-1');
  for (const [key, value] of Object.entries(settings.metadata ?? {})) {
    if (value === null || value === undefined) continue;
    const text = String(value);
    if (text.trim() === '') continue;
    args.push('-metadata', `${key}=${text}`);
  }
  return args;
}

/**
 * Splits the custom command: white space separates arguments outside quotes; a quoted run (single
 * or double) keeps white space and the other quote; quotes are dropped; an empty quoted run still
 * makes an argument; a backslash is an ordinary character; an unclosed quote runs to the end.
 */
export function splitCommandLine(text: string): string[] {
  const args: string[] = [];
  let current = '';
  let started = false;
  let quote: string | null = null;
  for (const char of text) {
    if (quote !== null) {
      if (char === quote) quote = null;
      else current += char;
    } else if (char === '"' || char === "'") {
      quote = char;
      started = true;
    } else if (/\s/.test(char)) {
      if (started) args.push(current);
      current = '';
      started = false;
    } else {
      current += char;
      started = true;
    }
  }
  if (started) args.push(current);
  return args;
}

/**
 * Puts the paths in place of the first "{input}" and the first "{output}" of the argument as it
 * was written: neither path is searched for placeholders, and "$" in a path stays as it is.
 */
export function substitutePlaceholders(arg: string, input: string, output: string): string {
  const places = [
    { at: arg.indexOf('{input}'), length: '{input}'.length, text: input },
    { at: arg.indexOf('{output}'), length: '{output}'.length, text: output },
  ]
    .filter((place) => place.at >= 0)
    .sort((a, b) => a.at - b.at);
  let out = '';
  let from = 0;
  for (const place of places) {
    out += arg.slice(from, place.at) + place.text;
    from = place.at + place.length;
  }
  return out + arg.slice(from);
}
