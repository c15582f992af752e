// What a conversion knows about ffmpeg's encoders and containers, one row each. The conversion
// plan builds its command lines from these rows and the settings panel reads them to show only
// the controls that change something; nothing else holds a list of encoders or containers.
import type { Capabilities } from '../../services/capabilities';

/** The numbers each encoder family takes for the 0..100 quality setting. */
export interface QualityNumbers {
  crf: number;
  x265: number;
  av1: number;
  vp9: number;
  qscale: number;
  videotoolbox: number;
  proresProfile: number;
}

/** A preset's `vcodec`. */
export type VideoFamily = 'h264' | 'hevc' | 'av1' | 'vp9' | 'prores' | 'mpeg4' | 'wmv2' | 'mpeg2';

export interface VideoEncoder {
  /** ffmpeg's name of the encoder. */
  name: string;
  /** The family it encodes; null for the encoder of presets that name no video codec. */
  family: VideoFamily | null;
  /** Hardware encoders are used only when hardware is asked for and their test passed. */
  hardware: boolean;
  /** A software encoder usable only with these capabilities (the first usable one is taken). */
  usable?: (caps: EncoderCaps) => boolean;
  /** Arguments between "-c:v <name>" and the quality arguments. */
  lead: readonly string[];
  /** The arguments that set the quality; a size target drops them for its own bitrate. */
  quality: (q: QualityNumbers) => string[];
  /** Arguments after the quality ones, kept under a size target. */
  trail: (q: QualityNumbers, container: Container) => string[];
  /** Whether a size target runs two passes through it. */
  twoPass: boolean;
  /** The pixel format the chain converts to ("format=" filter); none = frames as they come. */
  pixFmt?: string;
  /** It refuses an odd width or height, so the chain drops a last odd row or column. */
  evenSize: boolean;
  /** The muxer its first pass writes through, whatever the output's container. */
  passOneMuxer?: string;
}

export type EncoderCaps = Pick<Capabilities, 'hwEncoders' | 'av1Encoder'>;

const none = (): string[] => [];

// The HEVC tag that Apple's players want, in the containers that carry it.
const hevcTag = (_: QualityNumbers, container: Container): string[] =>
  container.hvc1Tag ? ['-tag:v', 'hvc1'] : [];

const HARDWARE_QUALITY: Record<string, (q: QualityNumbers) => string[]> = {
  videotoolbox: (q) => ['-q:v', String(q.videotoolbox)],
  nvenc: (q) => ['-rc', 'vbr', '-cq', String(q.crf), '-b:v', '0'],
  qsv: (q) => ['-global_quality', String(q.crf)],
  amf: (q) => ['-rc', 'cqp', '-qp_i', String(q.crf), '-qp_p', String(q.crf)],
};

/** The hardware encoders of a family, in the order they are preferred. */
function hardwareRows(family: 'h264' | 'hevc'): VideoEncoder[] {
  return Object.entries(HARDWARE_QUALITY).map(([method, quality]) => ({
    name: `${family}_${method}`,
    family,
    hardware: true,
    lead: [],
    quality,
    trail: family === 'hevc' ? hevcTag : none,
    twoPass: false,
    // VideoToolbox takes the decoded frames as they are: no format filter.
    pixFmt: method === 'videotoolbox' ? undefined : 'yuv420p',
    evenSize: false,
  }));
}

/** The encoder of presets that name no video codec (and of HLS): libx264 with "-crf" alone. */
export const FALLBACK_VIDEO_ENCODER: VideoEncoder = {
  name: 'libx264',
  family: null,
  hardware: false,
  lead: [],
  quality: (q) => ['-crf', String(q.crf)],
  trail: none,
  twoPass: true,
  pixFmt: 'yuv420p',
  evenSize: true,
};

/** Every video encoder; within a family hardware rows come first, then software rows in order. */
export const VIDEO_ENCODERS: readonly VideoEncoder[] = [
  ...hardwareRows('h264'),
  {
    ...FALLBACK_VIDEO_ENCODER,
    family: 'h264',
    lead: ['-preset', 'medium'],
  },
  ...hardwareRows('hevc'),
  {
    name: 'libx265',
    family: 'hevc',
    hardware: false,
    lead: ['-preset', 'medium'],
    quality: (q) => ['-crf', String(q.x265)],
    trail: (q, container) => ['-x265-params', 'log-level=error', ...hevcTag(q, container)],
    twoPass: false,
    pixFmt: 'yuv420p',
    evenSize: true,
  },
  {
    name: 'libsvtav1',
    family: 'av1',
    hardware: false,
    usable: (caps) => caps.av1Encoder === 'libsvtav1',
    lead: ['-preset', '8'],
    quality: (q) => ['-crf', String(q.av1)],
    trail: none,
    twoPass: false,
    pixFmt: 'yuv420p',
    evenSize: true,
  },
  {
    // Also when the listing named no AV1 encoder: ffmpeg then reports what it lacks.
    name: 'libaom-av1',
    family: 'av1',
    hardware: false,
    lead: [],
    quality: (q) => ['-crf', String(q.av1), '-b:v', '0'],
    trail: () => ['-cpu-used', '6', '-row-mt', '1'],
    twoPass: false,
    pixFmt: 'yuv420p',
    evenSize: false,
  },
  {
    name: 'libvpx-vp9',
    family: 'vp9',
    hardware: false,
    lead: [],
    quality: (q) => ['-crf', String(q.vp9), '-b:v', '0'],
    trail: () => ['-row-mt', '1', '-deadline', 'good', '-cpu-used', '4'],
    twoPass: true,
    pixFmt: 'yuv420p',
    evenSize: false,
    passOneMuxer: 'webm',
  },
  {
    name: 'prores_videotoolbox',
    family: 'prores',
    hardware: true,
    lead: [],
    quality: none,
    trail: (q) => ['-profile:v', String(q.proresProfile)],
    twoPass: false,
    evenSize: false,
  },
  {
    name: 'prores_ks',
    family: 'prores',
    hardware: false,
    lead: [],
    quality: none,
    trail: (q) => ['-profile:v', String(q.proresProfile), '-vendor', 'apl0'],
    twoPass: false,
    pixFmt: 'yuv422p10le',
    evenSize: false,
  },
  {
    name: 'mpeg4',
    family: 'mpeg4',
    hardware: false,
    lead: [],
    quality: (q) => ['-q:v', String(q.qscale)],
    trail: () => ['-vtag', 'xvid'],
    twoPass: false,
    pixFmt: 'yuv420p',
    evenSize: false,
  },
  {
    name: 'wmv2',
    family: 'wmv2',
    hardware: false,
    lead: [],
    quality: (q) => ['-q:v', String(q.qscale)],
    trail: none,
    twoPass: false,
    pixFmt: 'yuv420p',
    evenSize: true,
  },
  {
    name: 'mpeg2video',
    family: 'mpeg2',
    hardware: false,
    lead: [],
    quality: (q) => ['-q:v', String(q.qscale)],
    // DVD players' rate limits; a size target adds its own after them.
    trail: () => ['-maxrate', '9000k', '-bufsize', '1835k'],
    twoPass: false,
    pixFmt: 'yuv420p',
    evenSize: false,
  },
];

export interface AudioCodec {
  /** ffmpeg's name of the encoder. */
  encoder: string;
  /** Whether the `audioBitrate` setting reaches the encoder ("-b:a"). */
  bitrate: boolean;
  /** The sample rate written when the setting keeps the source's. */
  keptRate?: number;
  /** The channel count to ask for when the source has more than two channels. */
  surroundChannels?: (sourceChannels: number) => number;
}

/** The codec of presets that name none, or name one not in the table. */
export const FALLBACK_AUDIO_CODEC: AudioCodec = { encoder: 'aac', bitrate: true };

/** A preset's `acodec` and what it means. */
export const AUDIO_CODECS: Readonly<Record<string, AudioCodec>> = {
  aac: FALLBACK_AUDIO_CODEC,
  mp3: { encoder: 'libmp3lame', bitrate: true },
  // ffmpeg 5.1's libopus takes a surround source only with its channel count given (5.1(side)
  // becomes 5.1).
  opus: { encoder: 'libopus', bitrate: true, surroundChannels: (count) => count },
  vorbis: { encoder: 'libvorbis', bitrate: true },
  // wmav2 encodes at most two channels.
  wmav2: { encoder: 'wmav2', bitrate: true, surroundChannels: () => 2 },
  mp2: { encoder: 'mp2', bitrate: true, keptRate: 48000 },
  flac: { encoder: 'flac', bitrate: false },
  alac: { encoder: 'alac', bitrate: false },
  pcm: { encoder: 'pcm_s16le', bitrate: false },
  pcm_s16le: { encoder: 'pcm_s16le', bitrate: false },
  pcm_s16be: { encoder: 'pcm_s16be', bitrate: false },
};

export function audioCodecOf(acodec: string | undefined): AudioCodec {
  return acodec !== undefined && Object.hasOwn(AUDIO_CODECS, acodec)
    ? AUDIO_CODECS[acodec]
    : FALLBACK_AUDIO_CODEC;
}

export interface Container {
  /** "-movflags +faststart": the index goes to the front, so playback starts before the end loads. */
  fastStart: boolean;
  /** HEVC is tagged "hvc1". */
  hvc1Tag: boolean;
  /** The codec of a separate subtitle track. */
  subtitleCodec: string;
  /** Without a subtitle file of its own the output carries the source's subtitle tracks. */
  keepsSubtitles: boolean;
  /** The muxer that a first pass writes through: ffmpeg repeats or drops frames by the output
   * muxer's timing rules, and a second pass with more frames than the first fails. */
  passOneMuxer: string;
  /** A remux keeps this container; a source in any other is remuxed into MP4. */
  remuxTarget: boolean;
  /** Audio codecs a remux copies as they are; the audio of any other is re-encoded. */
  remuxCopies: readonly string[];
  /** Copying FLAC needs "-strict experimental" (ffmpeg 5.1's MP4 muxer). */
  experimentalFlac?: boolean;
}

const COPYABLE_AUDIO = ['aac', 'mp3', 'ac3', 'eac3', 'alac', 'opus', 'flac'];

const OTHER_CONTAINER: Container = {
  fastStart: false,
  hvc1Tag: false,
  subtitleCodec: 'mov_text',
  keepsSubtitles: false,
  passOneMuxer: 'null',
  remuxTarget: false,
  remuxCopies: COPYABLE_AUDIO,
};

/** Containers by output extension; an extension not listed is `OTHER_CONTAINER`. */
const CONTAINERS: Readonly<Record<string, Container>> = {
  mp4: {
    ...OTHER_CONTAINER,
    fastStart: true,
    hvc1Tag: true,
    passOneMuxer: 'mp4',
    remuxTarget: true,
    experimentalFlac: true,
  },
  mov: {
    ...OTHER_CONTAINER,
    fastStart: true,
    hvc1Tag: true,
    passOneMuxer: 'mov',
    remuxTarget: true,
    // ffmpeg's MOV and M4A muxers refuse to copy the others.
    remuxCopies: ['aac', 'mp3', 'ac3', 'eac3', 'alac'],
  },
  m4v: { ...OTHER_CONTAINER, fastStart: true, passOneMuxer: 'ipod' },
  m4a: { ...OTHER_CONTAINER, fastStart: true, remuxTarget: true, remuxCopies: ['aac', 'ac3', 'alac'] },
  m4r: { ...OTHER_CONTAINER, fastStart: true },
  mkv: {
    ...OTHER_CONTAINER,
    subtitleCodec: 'srt',
    keepsSubtitles: true,
    passOneMuxer: 'matroska',
    remuxTarget: true,
  },
  webm: { ...OTHER_CONTAINER, subtitleCodec: 'webvtt' },
};

export function containerOf(extension: string): Container {
  return Object.hasOwn(CONTAINERS, extension) ? CONTAINERS[extension] : OTHER_CONTAINER;
}
