// The building blocks of a conversion's ffmpeg command lines: trim window, filters, quality
// numbers, encoder and codec arguments, metadata and the custom command's splitting.
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import type { ConversionPreset } from '../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../services/presets/conversion_settings';
import { fixed3, nearestInt, roundedShortest, shortest } from './ffmpeg_numbers';
import type { PlanRequest, VideoEncoderChoice } from './plan_types';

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

/** The encoders of 4:2:0 video that refuse an odd frame size. */
const EVEN_SIZE_ENCODERS = new Set(['libx264', 'libx265', 'libsvtav1', 'wmv2']);

export function needsEvenSize(encoder: string): boolean {
  return EVEN_SIZE_ENCODERS.has(encoder);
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
export function qualityNumbers(quality: number) {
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

const HARDWARE_KINDS = ['videotoolbox', 'nvenc', 'qsv', 'amf'];

function hardwareEncoder(
  family: 'h264' | 'hevc',
  settings: ConversionSettings,
  caps: PlanRequest['caps'],
): string | null {
  if (!settings.hwAccel) return null;
  for (const kind of HARDWARE_KINDS) {
    const name = `${family}_${kind}`;
    if (caps.hwEncoders.includes(name)) return name;
  }
  return null;
}

function hardwareQualityArgs(name: string, quality: ReturnType<typeof qualityNumbers>): string[] {
  const crf = String(quality.crf);
  if (name.endsWith('videotoolbox')) return ['-q:v', String(quality.videotoolbox)];
  if (name.endsWith('nvenc')) return ['-rc', 'vbr', '-cq', crf, '-b:v', '0'];
  if (name.endsWith('qsv')) return ['-global_quality', crf];
  if (name.endsWith('amf')) return ['-rc', 'cqp', '-qp_i', crf, '-qp_p', crf];
  return [];
}

/** libx264 with "-crf" alone: the encoder of presets that name no video codec. */
export function fallbackVideoEncoder(settings: ConversionSettings): VideoEncoderChoice {
  const { crf } = qualityNumbers(settings.quality);
  return {
    name: 'libx264',
    args: ['-c:v', 'libx264', '-crf', String(crf)],
    twoPassCapable: true,
    pixFmt: 'yuv420p',
  };
}

export function chooseVideoEncoder(
  vcodec: string | undefined,
  settings: ConversionSettings,
  caps: PlanRequest['caps'],
  ext: string,
): VideoEncoderChoice {
  const quality = qualityNumbers(settings.quality);
  const hevcTag = ext === 'mp4' || ext === 'mov' ? ['-tag:v', 'hvc1'] : [];
  const yuv420p = 'yuv420p';
  switch (vcodec) {
    case 'h264': {
      const hardware = hardwareEncoder('h264', settings, caps);
      if (hardware) {
        return {
          name: hardware,
          args: ['-c:v', hardware, ...hardwareQualityArgs(hardware, quality)],
          twoPassCapable: false,
          pixFmt: yuv420p,
        };
      }
      return {
        name: 'libx264',
        args: ['-c:v', 'libx264', '-preset', 'medium', '-crf', String(quality.crf)],
        twoPassCapable: true,
        pixFmt: yuv420p,
      };
    }
    case 'hevc': {
      const hardware = hardwareEncoder('hevc', settings, caps);
      if (hardware) {
        return {
          name: hardware,
          args: ['-c:v', hardware, ...hardwareQualityArgs(hardware, quality), ...hevcTag],
          twoPassCapable: false,
          pixFmt: yuv420p,
        };
      }
      return {
        name: 'libx265',
        args: [
          '-c:v', 'libx265', '-preset', 'medium', '-crf', String(quality.x265),
          '-x265-params', 'log-level=error', ...hevcTag,
        ],
        twoPassCapable: false,
        pixFmt: yuv420p,
      };
    }
    case 'av1':
      if (caps.av1Encoder === 'libsvtav1') {
        return {
          name: 'libsvtav1',
          args: ['-c:v', 'libsvtav1', '-preset', '8', '-crf', String(quality.av1)],
          twoPassCapable: false,
          pixFmt: yuv420p,
        };
      }
      return {
        name: 'libaom-av1',
        args: [
          '-c:v', 'libaom-av1', '-crf', String(quality.av1), '-b:v', '0',
          '-cpu-used', '6', '-row-mt', '1',
        ],
        twoPassCapable: false,
        pixFmt: yuv420p,
      };
    case 'vp9':
      return {
        name: 'libvpx-vp9',
        args: [
          '-c:v', 'libvpx-vp9', '-crf', String(quality.vp9), '-b:v', '0', '-row-mt', '1',
          '-deadline', 'good', '-cpu-used', '4',
        ],
        twoPassCapable: true,
        pixFmt: yuv420p,
      };
    case 'prores': {
      const profile = String(quality.proresProfile);
      if (settings.hwAccel && caps.hwEncoders.includes('prores_videotoolbox')) {
        return {
          name: 'prores_videotoolbox',
          args: ['-c:v', 'prores_videotoolbox', '-profile:v', profile],
          twoPassCapable: false,
        };
      }
      return {
        name: 'prores_ks',
        args: ['-c:v', 'prores_ks', '-profile:v', profile, '-vendor', 'apl0'],
        twoPassCapable: false,
        pixFmt: 'yuv422p10le',
      };
    }
    case 'mpeg4':
      return {
        name: 'mpeg4',
        args: ['-c:v', 'mpeg4', '-q:v', String(quality.qscale), '-vtag', 'xvid'],
        twoPassCapable: false,
        pixFmt: yuv420p,
      };
    case 'wmv2':
      return {
        name: 'wmv2',
        args: ['-c:v', 'wmv2', '-q:v', String(quality.qscale)],
        twoPassCapable: false,
        pixFmt: yuv420p,
      };
    case 'mpeg2':
      return {
        name: 'mpeg2video',
        args: [
          '-c:v', 'mpeg2video', '-q:v', String(quality.qscale),
          '-maxrate', '9000k', '-bufsize', '1835k',
        ],
        twoPassCapable: false,
        pixFmt: yuv420p,
      };
    default:
      return fallbackVideoEncoder(settings);
  }
}

const BITRATE_CODECS: Record<string, string> = {
  aac: 'aac',
  mp3: 'libmp3lame',
  opus: 'libopus',
  vorbis: 'libvorbis',
  wmav2: 'wmav2',
  mp2: 'mp2',
};

const LOSSLESS_CODECS: Record<string, string> = {
  flac: 'flac',
  alac: 'alac',
  pcm: 'pcm_s16le',
  pcm_s16le: 'pcm_s16le',
  pcm_s16be: 'pcm_s16be',
};

/**
 * Codec, bitrate, sample rate and channels. `sourceChannels` is the channel count of the audio
 * stream used, for the encoders that refuse some surround sources as they are.
 */
export function audioCodecArgs(
  acodec: string | undefined,
  settings: ConversionSettings,
  sourceChannels?: number,
): string[] {
  const bitrate = ['-b:a', `${nearestInt(settings.audioBitrate)}k`];
  let args: string[];
  if (acodec !== undefined && acodec in LOSSLESS_CODECS) args = ['-c:a', LOSSLESS_CODECS[acodec]];
  else if (acodec !== undefined && acodec in BITRATE_CODECS) {
    args = ['-c:a', BITRATE_CODECS[acodec], ...bitrate];
  } else args = ['-c:a', 'aac', ...bitrate];
  if (typeof settings.sampleRate === 'number') args.push('-ar', shortest(settings.sampleRate));
  else if (acodec === 'mp2') args.push('-ar', '48000');
  if (settings.channels !== 'keep') args.push('-ac', shortest(settings.channels));
  else if (sourceChannels !== undefined && sourceChannels > 2) {
    // ffmpeg 5.1: libopus takes a surround source only with its channel count given (5.1(side)
    // becomes 5.1), and wmav2 encodes at most two channels.
    if (acodec === 'opus') args.push('-ac', shortest(sourceChannels));
    else if (acodec === 'wmav2') args.push('-ac', '2');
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

/** The codec of a separate subtitle track in a container of this extension. */
export function subtitleCodecFor(ext: string): string {
  if (ext === 'mkv') return 'srt';
  if (ext === 'webm') return 'webvtt';
  return 'mov_text';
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
