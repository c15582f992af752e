// The texts of the transcript files: SubRip, WebVTT and plain text.
import type { TranscriptSegment } from '../../bridge/core_types';

const pad = (value: number, digits: number) => String(value).padStart(digits, '0');

/** "HH:MM:SS<separator>mmm"; hours grow past two digits, negative times read as zero. */
export function formatSubtitleTime(seconds: number, separator: string): string {
  // Halves go upwards; a time the core could not give as a number counts as zero.
  const ms = Number.isFinite(seconds) && seconds > 0 ? Math.round(seconds * 1000) : 0;
  const hours = Math.floor(ms / 3_600_000);
  const minutes = Math.floor((ms % 3_600_000) / 60_000);
  const secs = Math.floor((ms % 60_000) / 1000);
  return `${pad(hours, 2)}:${pad(minutes, 2)}:${pad(secs, 2)}${separator}${pad(ms % 1000, 3)}`;
}

function cue(segment: TranscriptSegment, separator: string): string {
  const start = formatSubtitleTime(segment.start, separator);
  const end = formatSubtitleTime(segment.end, separator);
  return `${start} --> ${end}\n${segment.text.trim()}\n`;
}

/** Numbered blocks from 1, one blank line between them; nothing for no segments. */
export function toSrt(segments: readonly TranscriptSegment[]): string {
  return segments.map((segment, at) => `${at + 1}\n${cue(segment, ',')}`).join('\n');
}

/** The header and a blank line, then unnumbered cues separated by one blank line. */
export function toVtt(segments: readonly TranscriptSegment[]): string {
  return 'WEBVTT\n\n' + segments.map((segment) => cue(segment, '.')).join('\n');
}

/** Every segment's text on one line, white space runs made single blanks, ended by a line break. */
export function toPlainText(segments: readonly TranscriptSegment[]): string {
  const joined = segments.map((segment) => segment.text).join(' ');
  return joined.replace(/\s+/g, ' ').trim() + '\n';
}

/** The file text for a format: SubRip for "srt", WebVTT for "vtt", plain text for any other. */
export function transcriptText(format: string, segments: readonly TranscriptSegment[]): string {
  if (format === 'srt') return toSrt(segments);
  if (format === 'vtt') return toVtt(segments);
  return toPlainText(segments);
}
