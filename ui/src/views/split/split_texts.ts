// The split view's reading of cut points and its count of parts.
import { parseDuration } from '../../shared/format';
import { cutPointsWithin } from '../../tools/split/cut_points';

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
  if (mode === 'times') {
    const inside = cutPointsWithin(cutPoints, duration).length;
    return inside > 0 ? inside + 1 : null;
  }
  return null;
}

/** The action's text: "Dividi", and the number of parts when it is known. */
export function splitButtonText(parts: number | null): string {
  if (parts === null) return 'Dividi';
  return `Dividi in ${parts} ${parts === 1 ? 'parte' : 'parti'}`;
}

/**
 * Why typed cut points cannot be used, once the file's duration has been asked for: none lies
 * inside the file, or its duration is unknown. Nothing while they can be used or none is typed.
 */
export function cutPointsProblem(probe: { duration?: number } | null, cutPoints: readonly number[]): string | null {
  if (probe === null || cutPoints.length === 0) return null;
  if (!probe.duration) return 'La durata del file non è nota: non si può dividere in punti precisi';
  if (cutPointsWithin(cutPoints, probe.duration).length === 0) {
    return 'Nessun punto di taglio cade entro la durata del file';
  }
  return null;
}
