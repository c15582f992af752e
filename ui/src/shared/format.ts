// Formatters of durations and sizes shown everywhere in the interface.

function pad(value: number | string, width: number): string {
  return String(value).padStart(width, '0');
}

/** "h:mm:ss" or "m:ss", with tenths "m:ss.s"; "–" for nothing or a non-finite number. */
export function formatDuration(seconds: number | null | undefined, tenths = false): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return '–';
  if (seconds < 0) return '-' + formatDuration(-seconds, tenths);
  // Work in whole units (seconds or tenths) so that rounding can never give 60 seconds.
  const perSecond = tenths ? 10 : 1;
  const units = tenths ? Math.round(seconds * 10) : Math.floor(seconds);
  return clock(units, perSecond, (s) => (tenths ? pad((s / 10).toFixed(1), 4) : pad(s, 2)));
}

/**
 * A time as a time field shows it: "m:ss" or "h:mm:ss" with as many decimals as it holds, at least
 * one and at most three (ffmpeg gets milliseconds): 0:02.96, 1:30.0, 1:02:03.5; "" for nothing.
 */
export function formatTimeToMillis(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return '';
  if (seconds < 0) return '-' + formatTimeToMillis(-seconds);
  // Whole milliseconds, so rounding can never give 60 seconds.
  return clock(Math.round(seconds * 1000), 1000, (units) => {
    const fraction = String(units % 1000).padStart(3, '0').replace(/0{1,2}$/, '');
    return `${pad(Math.floor(units / 1000), 2)}.${fraction}`;
  });
}

/** "h:mm:<seconds>" or "m:<seconds>" of a time in whole units, `perSecond` of them a second. */
function clock(units: number, perSecond: number, secondsField: (unitsInMinute: number) => string): string {
  const h = Math.floor(units / (3600 * perSecond));
  const m = Math.floor((units % (3600 * perSecond)) / (60 * perSecond));
  const field = secondsField(units % (60 * perSecond));
  return h !== 0 ? `${h}:${pad(m, 2)}:${field}` : `${m}:${field}`;
}

/** Reads "1:30", "4:05.5", "1,5" or "90" as seconds; nothing for an empty or unreadable text. */
export function parseDuration(text: string): number | null {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '') return null;
  let total = 0;
  for (const piece of trimmed.split(':')) {
    const value = piece === '' ? 0 : Number(piece);
    if (!Number.isFinite(value)) return null;
    total = total * 60 + value;
  }
  return total;
}

const SIZE_UNITS = ['B', 'KB', 'MB', 'GB'];

/** "1023 B", "2 KB", "1.5 MB"; "–" for nothing or 0. */
export function formatSize(bytes: number | null | undefined): string {
  if (!bytes) return '–';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const shown = unit < 2 ? String(Math.round(value)) : (Math.round(value * 10) / 10).toFixed(1);
  return `${shown} ${SIZE_UNITS[unit]}`;
}
