// Whether a conversion's trim leaves anything to convert, told before the conversion runs: from a
// start past the last frame ffmpeg writes an empty file or fails, and the AV1 encoder waits for a
// first frame for ever. Durations in headers are estimates (a VBR MP3 without a Xing header, MP3s
// joined end to end, a WebM written to a pipe has none), so a start is refused only when ffmpeg
// itself, seeking there as the conversion will, finds nothing.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import type { PresetKind } from '../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../services/presets/conversion_settings';
import { fixed3 } from './ffmpeg_numbers';

export const START_PAST_END_TEXT = "L'inizio del taglio è oltre la fine del file";
export const FRAME_PAST_END_TEXT = 'Il fotogramma scelto è oltre la fine del file';

/**
 * How long ffmpeg may look. A file without an index can make the seek a read from its start;
 * past this the answer counts as unknown and the conversion runs.
 */
export const CHECK_LIMIT_MS = 20_000;

/** Closer than this to the probed end, the probe alone cannot tell that anything is left. */
const PROBE_MARGIN_SECONDS = 1;

export type Trim = Pick<ConversionSettings, 'trimStart' | 'trimEnd' | 'audioTrack'>;

/** What a trim asks of the source: something of `stream` from `start` on. */
export interface TrimCheck {
  start: number;
  stream: StreamInfo;
  video: boolean;
  /** The remux copies packets, so what counts is a packet, not a decoded frame. */
  copy: boolean;
  text: string;
}

/** The stream whose end counts: the pictures, unless the output is sound or there are none. */
function timedStream(info: MediaInfo, trim: Trim, kind: PresetKind): { stream?: StreamInfo; video: boolean } {
  const video = info.streams.find((stream) => stream.type === 'video' && !stream.isCover);
  if (kind !== 'audio' && video) return { stream: video, video: true };
  const audio =
    info.streams.find((stream) => stream.type === 'audio' && stream.index === trim.audioTrack) ??
    info.streams.find((stream) => stream.type === 'audio');
  return { stream: audio, video: false };
}

/**
 * What must hold for the trim to leave anything, or null when it cannot leave nothing: no start,
 * before the probe, a photo or document, or the custom command (which takes no trim). An end not
 * after the start is ignored, as the conversion ignores it.
 */
export function trimCheckOf(info: MediaInfo | undefined, trim: Trim, kind: PresetKind): TrimCheck | null {
  if (!info || kind === 'custom' || (info.kind !== 'video' && info.kind !== 'audio')) return null;
  if (kind === 'image' && info.kind !== 'video') return null;
  const start = Math.max(0, trim.trimStart ?? 0);
  if (!(start > 0)) return null;
  const { stream, video } = timedStream(info, trim, kind);
  if (!stream) return null;
  const text = kind === 'image' ? FRAME_PAST_END_TEXT : START_PAST_END_TEXT;
  return { start, stream, video, copy: kind === 'remux', text };
}

/**
 * True when the probe shows the stream going on well past the start. A stream ends at its own
 * start plus its duration, both in the file's time, which seeks count from the file's start.
 */
export function probeShowsMore(info: MediaInfo, check: TrimCheck): boolean {
  const origin = info.startTime ?? 0;
  const { stream } = check;
  const end =
    stream.duration !== undefined ? (stream.startTime ?? origin) - origin + stream.duration : info.duration;
  return end !== undefined && check.start < end - PROBE_MARGIN_SECONDS;
}

/** ffmpeg's look at the start: the first frame (or packet) of the stream from there, one line each. */
export function checkArgs(path: string, check: TrimCheck): string[] {
  const frames = check.video ? '-frames:v' : '-frames:a';
  const input = check.copy ? ['-fflags', '+genpts+discardcorrupt', '-err_detect', 'ignore_err'] : [];
  return [
    '-hide_banner', '-nostdin', '-v', 'error',
    ...input, '-ss', fixed3(check.start), '-i', path,
    '-map', `0:${check.stream.index}`, ...(check.copy ? ['-c', 'copy'] : []),
    frames, '1', '-f', 'framecrc', 'pipe:1',
  ];
}

/**
 * Whether ffmpeg finds anything at the start: true or false, or null when it could not say (it
 * failed, or took longer than the limit). Cancelled with the job's signal.
 */
async function findsAnything(
  bridge: SystemBridge,
  path: string,
  check: TrimCheck,
  signal?: AbortSignal | null,
): Promise<boolean | null> {
  const local = new AbortController();
  const stop = () => local.abort();
  const timer = setTimeout(stop, CHECK_LIMIT_MS);
  signal?.addEventListener('abort', stop, { once: true });
  try {
    const text = await bridge.ffmpegText(checkArgs(path, check), local.signal);
    // framecrc writes one "stream, dts, pts, duration, size, crc" line per frame or packet.
    return /^\d+,\s*-?\d+,/m.test(text);
  } catch (failure) {
    if (signal?.aborted) throw failure;
    return null;
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener('abort', stop);
  }
}

/**
 * Why a file's trim leaves nothing to convert with a preset of this kind, or null: a start (for
 * an image preset on a video, the frame's time) from which ffmpeg finds no frame. With `probeFirst`
 * ffmpeg is asked only where the probe cannot tell (the settings panel, which checks as the user
 * types); the engine always asks, since header durations may also be too long.
 */
export async function trimProblem(
  bridge: SystemBridge,
  info: MediaInfo | undefined,
  trim: Trim,
  kind: PresetKind,
  options: { signal?: AbortSignal | null; probeFirst?: boolean } = {},
): Promise<string | null> {
  const check = trimCheckOf(info, trim, kind);
  if (!info || !check) return null;
  if (options.probeFirst && probeShowsMore(info, check)) return null;
  return (await findsAnything(bridge, info.path, check, options.signal)) === false ? check.text : null;
}
