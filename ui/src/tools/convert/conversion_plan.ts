// The conversion plan: from a probed file, its settings, its preset and the engine's names to the
// exact ffmpeg argument lists. Pure: it runs nothing and touches no file.
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import type { ConversionPreset } from '../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../services/presets/conversion_settings';
import { extensionOf } from '../../shared/paths';
import { containerOf, FALLBACK_VIDEO_ENCODER, type Container } from './encoders';
import { fitStem } from '../naming/name_length';
import { fixed3, nearestInt, shortest } from './ffmpeg_numbers';
import {
  EVEN_SIZE_CROP,
  audioChain,
  audioCodecArgs,
  chooseVideoEncoder,
  escapeFilterPath,
  geometryChain,
  inputArgs,
  jpegFrameQuality,
  mayHaveOddSize,
  metadataArgs,
  patternSafe,
  qualityNumbers,
  splitCommandLine,
  substitutePlaceholders,
  trimWindow,
  usedAudioStream,
  videoEncoderArgs,
  type TrimWindow,
} from './plan_pieces';
import type { ConversionPlan, PlanRequest } from './plan_types';

/** The start of every ffmpeg run whose progress the core reports. */
export const ffmpegPrefix: readonly string[] = Object.freeze([
  '-hide_banner',
  '-y',
  '-nostdin',
  '-progress',
  'pipe:1',
  '-nostats',
]);

export const NO_AUDIO_TEXT = 'Il file non contiene tracce audio';
export const NO_VIDEO_TEXT = 'Il file non contiene una traccia video';
export const HLS_FOLDER_TEXT =
  'Il percorso della cartella HLS contiene "%d" (o "%" seguito da cifre e "d"), che FFmpeg ' +
  "scambia per il numero del segmento: rinomina il file o scegli un'altra cartella";

/**
 * Whether ffmpeg 5.1's HLS muxer would read a segment number in this path: it replaces every
 * "%d" or "%<digits>d", copies "%%" unchanged (so it has no escape for "%") and leaves any other
 * "%" alone. Scanned the way the muxer scans it.
 */
function holdsSegmentNumber(path: string): boolean {
  for (let at = 0; at < path.length; at++) {
    if (path[at] !== '%') continue;
    if (path[at + 1] === '%') {
      at++;
      continue;
    }
    let next = at + 1;
    while (next < path.length && path[next] >= '0' && path[next] <= '9') next++;
    if (path[next] === 'd') return true;
  }
  return false;
}

function mainVideoStream(info: MediaInfo): StreamInfo | undefined {
  return info.streams.find((stream) => stream.type === 'video' && !stream.isCover);
}

function audioStreams(info: MediaInfo): StreamInfo[] {
  return info.streams.filter((stream) => stream.type === 'audio');
}

function plan(
  steps: string[][],
  outputs: string[],
  duration: number,
  mkdirs: string[] = [],
): ConversionPlan {
  return { steps, outputs, mkdirs, duration };
}

function customPlan(info: MediaInfo, settings: ConversionSettings, request: PlanRequest) {
  const args = splitCommandLine(settings.customArgs ?? '').map((arg) =>
    substitutePlaceholders(arg, request.input, request.output),
  );
  if (!args.includes(request.output)) args.push(request.output);
  const duration = info.duration !== undefined && info.duration > 0 ? info.duration : 0;
  return plan([[...ffmpegPrefix, ...args]], [request.output], duration);
}

function remuxPlan(
  info: MediaInfo,
  settings: ConversionSettings,
  request: PlanRequest,
  window: TrimWindow,
) {
  const container = containerOf(extensionOf(request.output));
  const audio = audioStreams(info);
  const copyAudio = audio.every((stream) => container.remuxCopies.includes(stream.codec));
  const args = [
    ...ffmpegPrefix,
    '-fflags', '+genpts+discardcorrupt',
    '-err_detect', 'ignore_err',
    ...inputArgs(request.input, window),
    '-map', '0:v:0?',
    '-map', '0:a?',
    '-c:v', 'copy',
  ];
  if (mainVideoStream(info)?.codec === 'hevc') args.push('-tag:v', 'hvc1');
  if (copyAudio) {
    args.push('-c:a', 'copy');
    if (container.experimentalFlac && audio.some((stream) => stream.codec === 'flac')) {
      args.push('-strict', 'experimental');
    }
  } else args.push('-c:a', 'aac', '-b:a', '192k');
  args.push(
    '-avoid_negative_ts', 'make_zero',
    '-movflags', '+faststart',
    ...metadataArgs(settings),
    request.output,
  );
  const length = Math.max(0, (window.end ?? window.probed) - window.start);
  return plan([args], [request.output], length);
}

function speedFilter(window: TrimWindow): string[] {
  return window.speed !== 1 ? [`setpts=PTS/${shortest(window.speed)}`] : [];
}

function gifPlan(settings: ConversionSettings, request: PlanRequest, window: TrimWindow) {
  const graph =
    [
      ...geometryChain(settings),
      ...speedFilter(window),
      `fps=${shortest(settings.gifFps)}`,
      `scale=${shortest(nearestInt(settings.gifWidth))}:-1:flags=lanczos`,
      'split[s0][s1]',
    ].join(',') +
    ';[s0]palettegen=stats_mode=diff[p];[s1][p]paletteuse=dither=bayer:bayer_scale=5:diff_mode=rectangle';
  const args = [
    ...ffmpegPrefix,
    ...inputArgs(request.input, window),
    '-vf', graph,
    '-loop', '0',
    '-an',
    request.output,
  ];
  return plan([args], [request.output], window.duration);
}

function framesPlan(
  settings: ConversionSettings,
  preset: ConversionPreset,
  request: PlanRequest,
  window: TrimWindow,
) {
  const outDir = request.outDir ?? '';
  const interval = Math.max(0.01, settings.frameInterval);
  const chain = [...geometryChain(settings), `fps=1/${shortest(interval)}`];
  const args = [...ffmpegPrefix, ...inputArgs(request.input, window), '-vf', chain.join(',')];
  if (preset.ext === 'jpg') args.push('-q:v', String(jpegFrameQuality(settings.imageQuality)));
  // Each frame gets a ".tmp" name until it is whole: a failed or stopped run leaves no cut frame
  // under a frame's name.
  const stem = fitStem(request.baseName, `_0000.${preset.ext}`);
  args.push('-an', '-atomic_writing', '1', `${patternSafe(outDir)}/${patternSafe(stem)}_%04d.${preset.ext}`);
  return plan([args], [outDir], window.duration * window.speed, [outDir]);
}

function audioPlan(
  info: MediaInfo,
  settings: ConversionSettings,
  preset: ConversionPreset,
  request: PlanRequest,
  window: TrimWindow,
) {
  if (audioStreams(info).length === 0) throw new Error(NO_AUDIO_TEXT);
  const map =
    settings.audioTrack === null || settings.audioTrack === undefined
      ? ['-map', '0:a:0']
      : ['-map', `0:${settings.audioTrack}`];
  const chain = audioChain(settings);
  const args = [
    ...ffmpegPrefix,
    ...inputArgs(request.input, window),
    ...map,
    '-vn', '-sn', '-dn',
  ];
  if (chain.length > 0) args.push('-af', chain.join(','));
  const channels = usedAudioStream(info, settings.audioTrack)?.channels;
  args.push(...audioCodecArgs(preset.acodec, settings, channels), ...metadataArgs(settings));
  if (preset.format) args.push('-f', preset.format);
  if (containerOf(preset.ext).fastStart) args.push('-movflags', '+faststart');
  args.push(request.output);
  return plan([args], [request.output], window.duration);
}

/** Ids of the source's subtitle streams in their order, as "-c:s:<n>" counts them. */
function subtitleCopyArgs(info: MediaInfo): string[] {
  const args = ['-map', '0:s?', '-c:s', 'copy'];
  // ffmpeg 5.1 cannot copy MP4's mov_text into Matroska; such tracks are converted to SubRip.
  info.streams
    .filter((stream) => stream.type === 'subtitle')
    .forEach((stream, position) => {
      if (stream.codec === 'mov_text') args.push(`-c:s:${position}`, 'srt');
    });
  return args;
}

interface SubtitlePart {
  /** Filters that draw the subtitles into the picture. */
  pieces: string[];
  /** The subtitle file as a second input. */
  input: string[];
  /** Maps and codec of the subtitle tracks written. */
  mapping: string[];
}

/** Subtitles: drawn into the picture, a separate track from a second input, or the source's. */
function subtitlePart(
  info: MediaInfo,
  settings: ConversionSettings,
  window: TrimWindow,
  container: Container,
  drawn: boolean,
): SubtitlePart {
  const file = settings.subtitleFile;
  if (!file) {
    return { pieces: [], input: [], mapping: container.keepsSubtitles ? subtitleCopyArgs(info) : [] };
  }
  if (settings.subtitleMode === 'burn' || drawn) {
    // After an input seek the picture starts at 0: the subtitles are shifted to the source time.
    const shifted = window.start > 0;
    const pieces = [
      ...(shifted ? [`setpts=PTS+${fixed3(window.start)}/TB`] : []),
      `subtitles=filename=${escapeFilterPath(file)}`,
      ...(shifted ? ['setpts=PTS-STARTPTS'] : []),
    ];
    return { pieces, input: [], mapping: [] };
  }
  return {
    pieces: [],
    input: inputArgs(file, window),
    mapping: ['-map', '1:0', '-c:s', container.subtitleCodec],
  };
}

interface AudioPart {
  muted: boolean;
  map: string[];
  args: string[];
}

/** The audio of a video: none when muted or absent, else the chosen track with its codec. */
function audioPart(info: MediaInfo, settings: ConversionSettings, acodec: string | undefined): AudioPart {
  if (settings.mute || audioStreams(info).length === 0) return { muted: true, map: [], args: ['-an'] };
  const map =
    settings.audioTrack === null || settings.audioTrack === undefined
      ? ['-map', '0:a:0?']
      : ['-map', `0:${settings.audioTrack}`];
  const chain = audioChain(settings);
  const channels = usedAudioStream(info, settings.audioTrack)?.channels;
  const args = [
    ...(chain.length > 0 ? ['-af', chain.join(',')] : []),
    ...audioCodecArgs(acodec, settings, channels),
  ];
  return { muted: false, map, args };
}

/** The video bitrate arguments that keep the output under the size target (kbit/s). */
function rateArgs(targetMB: number, duration: number, audioRate: number): string[] {
  const total = (targetMB * 8 * 1024) / duration;
  const rate = Math.max(50, Math.trunc((total - audioRate) * 0.95));
  return ['-b:v', `${rate}k`, '-maxrate', `${nearestInt(rate * 1.5)}k`, '-bufsize', `${2 * rate}k`];
}

function videoPlan(
  info: MediaInfo,
  settings: ConversionSettings,
  preset: ConversionPreset,
  request: PlanRequest,
  window: TrimWindow,
) {
  if (!mainVideoStream(info)) throw new Error(NO_VIDEO_TEXT);
  const isHls = preset.kind === 'hls';
  const container = containerOf(preset.ext);
  // HLS names no codecs: the fallback encoders, whatever the preset says.
  const encoder = isHls
    ? FALLBACK_VIDEO_ENCODER
    : chooseVideoEncoder(preset.vcodec, settings.hwAccel, request.caps);
  const quality = qualityNumbers(settings.quality);
  const subtitles = subtitlePart(info, settings, window, container, isHls);
  const audio = audioPart(info, settings, isHls ? undefined : preset.acodec);

  const chain = [
    ...geometryChain(settings),
    ...subtitles.pieces,
    ...speedFilter(window),
    ...(settings.fps !== 'keep' ? [`fps=${shortest(settings.fps)}`] : []),
  ];
  if (encoder.pixFmt) {
    if (encoder.evenSize && mayHaveOddSize(info, settings)) chain.push(EVEN_SIZE_CROP);
    chain.push(`format=${encoder.pixFmt}`);
  }
  const chainArgs = chain.length > 0 ? ['-vf', chain.join(',')] : [];

  const input = inputArgs(request.input, window);
  const head = [...ffmpegPrefix, ...input, ...subtitles.input];
  const maps = ['-map', '0:v:0', ...audio.map];

  if (isHls) {
    const outDir = request.outDir ?? '';
    if (holdsSegmentNumber(outDir)) throw new Error(HLS_FOLDER_TEXT);
    const playlist = `${outDir}/index.m3u8`;
    const args = [
      ...head, ...maps, ...chainArgs, ...videoEncoderArgs(encoder, quality, container),
      '-g', '48', '-sc_threshold', '0',
      ...audio.args,
      '-f', 'hls', '-hls_time', '6', '-hls_playlist_type', 'vod',
      // Segments and the playlist get ".tmp" names until closed: a run stopped midway leaves its
      // open file as ".tmp", never under a segment's name. A write that fails is not reported at
      // all: the engine checks the folder afterwards.
      '-hls_flags', 'temp_file',
      '-hls_segment_filename', `${outDir}/segment_%03d.ts`,
      playlist,
    ];
    return plan([args], [playlist], window.duration, [outDir]);
  }

  const tail = [
    ...audio.args,
    ...metadataArgs(settings),
    ...(container.fastStart ? ['-movflags', '+faststart'] : []),
    request.output,
  ];
  const target = settings.targetSizeMB;
  if (target === null || target === undefined || !(target > 0) || !(window.duration > 0)) {
    const args = [
      ...head, ...maps, ...subtitles.mapping, ...chainArgs,
      ...videoEncoderArgs(encoder, quality, container), ...tail,
    ];
    return plan([args], [request.output], window.duration);
  }

  // A size target: the bitrate replaces the encoder's quality arguments.
  const video = [
    ...videoEncoderArgs(encoder, quality, container, false),
    ...rateArgs(target, window.duration, audio.muted ? 0 : settings.audioBitrate),
  ];
  if (!encoder.twoPass) {
    const args = [...head, ...maps, ...subtitles.mapping, ...chainArgs, ...video, ...tail];
    return plan([args], [request.output], window.duration);
  }
  const log = `${request.tmpDir}/passlog`;
  const first = [
    ...ffmpegPrefix, ...input, '-map', '0:v:0', ...chainArgs, ...video,
    '-pass', '1', '-passlogfile', log, '-an',
    '-f', encoder.passOneMuxer ?? container.passOneMuxer, request.nullDevice,
  ];
  const second = [
    ...head, ...maps, ...subtitles.mapping, ...chainArgs, ...video,
    '-pass', '2', '-passlogfile', log, ...tail,
  ];
  return plan([first, second], [request.output], window.duration);
}

export function buildConversionPlan(
  info: MediaInfo,
  settings: ConversionSettings,
  preset: ConversionPreset,
  request: PlanRequest,
): ConversionPlan {
  if (preset.kind === 'custom') return customPlan(info, settings, request);
  const window = trimWindow(info, settings, preset);
  switch (preset.kind) {
    case 'remux':
      return remuxPlan(info, settings, request, window);
    case 'gif':
      return gifPlan(settings, request, window);
    case 'frames':
      return framesPlan(settings, preset, request, window);
    case 'audio':
      return audioPlan(info, settings, preset, request, window);
    default:
      // "video" and "hls"; an image preset never reaches ffmpeg plans.
      return videoPlan(info, settings, preset, request, window);
  }
}
