// The split view's reading of cut points and its count of parts.
import { parseDuration } from '../../shared/format';

/** Cut points typed as "1:30, 4:05.5; 12:00": pieces that read as no time are dropped. */
export function parseCutPoints(text: string): number[] {
  return text
    .split(/[,;\s]+/)
    .map((piece) => (piece === '' ? null : parseDuration(piece)))
    .filter((seconds): seconds is number => seconds !== null);
}

/** How many parts a split makes, when that can be known before it runs. */
export function partCount(
  mode: string,
  duration: number | undefined,
  seconds: number | null,
  cutPoints: readonly number[],
): number | null {
  if (!duration) return null;
  if (mode === 'duration') return Math.ceil(duration / (seconds || 60));
  if (mode === 'times') return cutPoints.length + 1;
  return null;
}
