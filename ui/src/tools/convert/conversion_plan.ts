// The conversion plan: from a probed file, its settings, its preset and the engine's names to the
// exact ffmpeg argument lists. Pure: it runs nothing and touches no file.
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import type { ConversionPreset } from '../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../services/presets/conversion_settings';
import { extensionOf } from '../../shared/paths';
import { fixed3, nearestInt, shortest } from './ffmpeg_numbers';
import {
  EVEN_SIZE_CROP,
  audioChain,
  audioCodecArgs,
  chooseVideoEncoder,
  escapeFilterPath,
  fallbackVideoEncoder,
  geometryChain,
  inputArgs,
  jpegFrameQuality,
  mayHaveOddSize,
  metadataArgs,
  needsEvenSize,
  patternSafe,
  splitCommandLine,
  subtitleCodecFor,
  substitutePlaceholders,
  trimWindow,
  usedAudioStream,
  type TrimWindow,
} from './plan_pieces';
import type { ConversionPlan, PlanRequest, VideoEncoderChoice } from './plan_types';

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

/** Audio codecs a remux copies as they are. */
const COPYABLE_AUDIO = new Set(['aac', 'mp3', 'ac3', 'eac3', 'alac', 'opus', 'flac']);
/** Copies that ffmpeg's muxer of the container refuses; those streams are re-encoded. */
const REFUSED_AUDIO_COPIES: Record<string, Set<string>> = {
  mov: new Set(['opus', 'flac']),
  m4a: new Set(['mp3', 'eac3', 'opus', 'flac']),
};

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
  const container = extensionOf(request.output);
  const refused = REFUSED_AUDIO_COPIES[container] ?? new Set<string>();
  const audio = audioStreams(info);
  const copyAudio = audio.every(
    (stream) => COPYABLE_AUDIO.has(stream.codec) && !refused.has(stream.codec),
  );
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
    // The MP4 muxer of ffmpeg 5.1 only writes FLAC when told to accept experimental features.
    if (container === 'mp4' && audio.some((stream) => stream.codec === 'flac')) {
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
  args.push('-an', `${patternSafe(outDir)}/${patternSafe(request.baseName)}_%04d.${preset.ext}`);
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
  if (preset.ext === 'm4a' || preset.ext === 'm4r') args.push('-movflags', '+faststart');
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

function videoPlan(
  info: MediaInfo,
  settings: ConversionSettings,
  preset: ConversionPreset,
  request: PlanRequest,
  window: TrimWindow,
) {
  if (!mainVideoStream(info)) throw new Error(NO_VIDEO_TEXT);
  const isHls = preset.kind === 'hls';
  const ext = preset.ext;
  const encoder: VideoEncoderChoice = isHls
    ? fallbackVideoEncoder(settings)
    : chooseVideoEncoder(preset.vcodec, settings, request.caps, ext);
  const acodec = isHls ? undefined : preset.acodec;

  // Subtitles: drawn into the picture, or a separate track from a second input.
  const subtitlePieces: string[] = [];
  let extraInput: string[] = [];
  let subtitleMapping: string[] = [];
  if (settings.subtitleFile) {
    if (settings.subtitleMode === 'burn' || isHls) {
      if (window.start > 0) subtitlePieces.push(`setpts=PTS+${fixed3(window.start)}/TB`);
      subtitlePieces.push(`subtitles=filename=${escapeFilterPath(settings.subtitleFile)}`);
      if (window.start > 0) subtitlePieces.push('setpts=PTS-STARTPTS');
    } else {
      extraInput = inputArgs(settings.subtitleFile, window);
      subtitleMapping = ['-map', '1:0', '-c:s', subtitleCodecFor(ext)];
    }
  } else if (ext === 'mkv') {
    subtitleMapping = subtitleCopyArgs(info);
  }

  const chain = [
    ...geometryChain(settings),
    ...subtitlePieces,
    ...speedFilter(window),
    ...(settings.fps !== 'keep' ? [`fps=${shortest(settings.fps)}`] : []),
  ];
  if (encoder.pixFmt && !encoder.name.includes('videotoolbox')) {
    // These encoders refuse an odd width or height in 4:2:0.
    if (needsEvenSize(encoder.name) && mayHaveOddSize(info, settings)) chain.push(EVEN_SIZE_CROP);
    chain.push(`format=${encoder.pixFmt}`);
  }
  const chainArgs = chain.length > 0 ? ['-vf', chain.join(',')] : [];

  const hasAudio = audioStreams(info).length > 0;
  const muted = settings.mute || !hasAudio;
  let audioMap: string[] = [];
  let audioArgs: string[];
  if (muted) audioArgs = ['-an'];
  else {
    audioMap =
      settings.audioTrack === null || settings.audioTrack === undefined
        ? ['-map', '0:a:0?']
        : ['-map', `0:${settings.audioTrack}`];
    const audio = audioChain(settings);
    const channels = usedAudioStream(info, settings.audioTrack)?.channels;
    audioArgs = [
      ...(audio.length > 0 ? ['-af', audio.join(',')] : []),
      ...audioCodecArgs(acodec, settings, channels),
    ];
  }

  const input = inputArgs(request.input, window);
  const head = [...ffmpegPrefix, ...input, ...extraInput];
  const maps = ['-map', '0:v:0', ...audioMap];
  const fastStart = ext === 'mp4' || ext === 'mov' || ext === 'm4v' ? ['-movflags', '+faststart'] : [];

  if (isHls) {
    const outDir = request.outDir ?? '';
    if (holdsSegmentNumber(outDir)) throw new Error(HLS_FOLDER_TEXT);
    const playlist = `${outDir}/index.m3u8`;
    const args = [
      ...head, ...maps, ...chainArgs, ...encoder.args,
      '-g', '48', '-sc_threshold', '0',
      ...audioArgs,
      '-f', 'hls', '-hls_time', '6', '-hls_playlist_type', 'vod',
      '-hls_segment_filename', `${outDir}/segment_%03d.ts`,
      playlist,
    ];
    return plan([args], [playlist], window.duration, [outDir]);
  }

  const metadata = metadataArgs(settings);
  const target = settings.targetSizeMB;
  if (target !== null && target !== undefined && target > 0 && window.duration > 0) {
    const audioRate = muted ? 0 : settings.audioBitrate;
    const total = (target * 8 * 1024) / window.duration;
    const rate = Math.max(50, Math.trunc((total - audioRate) * 0.95));
    const stripped = stripQualityArgs(encoder.args);
    const rateArgs = [
      '-b:v', `${rate}k`,
      '-maxrate', `${nearestInt(rate * 1.5)}k`,
      '-bufsize', `${2 * rate}k`,
    ];
    if (encoder.twoPassCapable) {
      const log = `${request.tmpDir}/passlog`;
      const first = [
        ...ffmpegPrefix, ...input, '-map', '0:v:0', ...chainArgs, ...stripped, ...rateArgs,
        '-pass', '1', '-passlogfile', log, '-an',
        '-f', passOneMuxer(encoder.name, ext), request.nullDevice,
      ];
      const second = [
        ...head, ...maps, ...subtitleMapping, ...chainArgs, ...stripped, ...rateArgs,
        '-pass', '2', '-passlogfile', log, ...audioArgs, ...metadata, ...fastStart,
        request.output,
      ];
      return plan([first, second], [request.output], window.duration);
    }
    const args = [
      ...head, ...maps, ...subtitleMapping, ...chainArgs, ...stripped, ...rateArgs,
      ...audioArgs, ...metadata, ...fastStart, request.output,
    ];
    return plan([args], [request.output], window.duration);
  }

  const args = [
    ...head, ...maps, ...subtitleMapping, ...chainArgs, ...encoder.args,
    ...audioArgs, ...metadata, ...fastStart, request.output,
  ];
  return plan([args], [request.output], window.duration);
}

/**
 * The muxer that the first pass writes through. ffmpeg repeats or drops frames by the output
 * muxer's timing rules (into MP4 a picture that starts after the sound gets a repeated first
 * frame), and a second pass with more frames than the first fails; so the first pass goes
 * through the same muxer as the second, into the null device.
 */
const PASS_ONE_MUXERS: Record<string, string> = {
  mp4: 'mp4',
  mov: 'mov',
  m4v: 'ipod',
  mkv: 'matroska',
};

function passOneMuxer(encoder: string, ext: string): string {
  if (encoder === 'libvpx-vp9') return 'webm';
  return Object.hasOwn(PASS_ONE_MUXERS, ext) ? PASS_ONE_MUXERS[ext] : 'null';
}

const QUALITY_FLAGS = new Set(['-crf', '-q:v', '-cq', '-global_quality', '-b:v', '-rc', '-qp_i', '-qp_p']);

/** The encoder's arguments without its quality flags and their values. */
function stripQualityArgs(args: string[]): string[] {
  const kept: string[] = [];
  for (let at = 0; at < args.length; at++) {
    if (QUALITY_FLAGS.has(args[at])) at++;
    else kept.push(args[at]);
  }
  return kept;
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
