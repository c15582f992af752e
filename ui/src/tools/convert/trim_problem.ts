// Whether a conversion's trim leaves anything to convert, told before ffmpeg runs: from a start at
// the very end ffmpeg writes an empty file or fails, and the AV1 encoder waits for a first frame
// for ever.
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import type { PresetKind } from '../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../services/presets/conversion_settings';

export const START_PAST_END_TEXT = "L'inizio del taglio è oltre la fine del file";
export const FRAME_PAST_END_TEXT = 'Il fotogramma scelto è oltre la fine del file';

// The seek drops every frame that begins before it, so the last one kept begins one frame before
// the end. Without a frame rate, a frame of 10 per second.
const UNKNOWN_FRAME_SECONDS = 0.1;
// Audio encoders still write a frame for a few samples; closer to the end than this is nothing.
const AUDIO_SECONDS = 0.01;
// The start reaches ffmpeg with three decimals, and frame rates are read with three.
const ROUNDING = 0.0005;

type Trim = Pick<ConversionSettings, 'trimStart' | 'trimEnd' | 'audioTrack'>;

function positive(value: number | undefined): value is number {
  return value !== undefined && Number.isFinite(value) && value > 0;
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
 * True when the source holds nothing from `start` on: no frame begins at or after it, or for sound
 * less than a hundredth of a second is left. The end is the file's or, when shorter, the stream's
 * own (the pictures of a clip often stop before its sound). False while no end is known.
 */
function startsPastEnd(info: MediaInfo, trim: Trim, kind: PresetKind, start: number): boolean {
  if (!(start > 0)) return false;
  const { stream, video } = timedStream(info, trim, kind);
  const ends = [info.duration, stream?.duration].filter(positive);
  if (ends.length === 0) return false;
  const end = Math.min(...ends);
  const fps = stream?.fps;
  const least = !video ? AUDIO_SECONDS : positive(fps) ? 1 / fps : UNKNOWN_FRAME_SECONDS;
  return end - start < least - ROUNDING;
}

/**
 * Why a file's trim leaves nothing to convert with a preset of this kind, or null: a start (for
 * an image preset on a video, the frame's time) past the end of the file. Before the probe
 * nothing can be told. Pictures, documents and the custom command take no trim.
 */
export function trimProblem(info: MediaInfo | undefined, trim: Trim, kind: PresetKind): string | null {
  if (kind === 'custom' || (info && info.kind !== 'video' && info.kind !== 'audio')) return null;
  const start = Math.max(0, trim.trimStart ?? 0);
  if (kind === 'image') {
    return info?.kind === 'video' && startsPastEnd(info, trim, kind, start) ? FRAME_PAST_END_TEXT : null;
  }
  // An end not after the start is ignored: the conversion runs to the end.
  return info && startsPastEnd(info, trim, kind, start) ? START_PAST_END_TEXT : null;
}
