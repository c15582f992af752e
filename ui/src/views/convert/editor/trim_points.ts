// The in and out points of a video's trim, in seconds of the source.

/** The smallest span the trim keeps between its in and out points. */
export const MIN_SPAN = 0.1;
// Points this close to the ends count as no trim at all.
const END_TOLERANCE = 0.01;

export interface Trim {
  start: number;
  end: number;
}

export const withIn = (trim: Trim, at: number): Trim => ({ ...trim, start: Math.max(0, Math.min(at, trim.end - MIN_SPAN)) });

export const withOut = (trim: Trim, at: number, duration: number): Trim => ({
  ...trim,
  end: Math.min(duration, Math.max(at, trim.start + MIN_SPAN)),
});

const threeDecimals = (value: number) => Math.round(value * 1000) / 1000;

/** The trim as stored: each point with three decimals, or none when it sits at its end. */
export function storedTrim(trim: Trim, duration: number): { trimStart: number | null; trimEnd: number | null } {
  return {
    trimStart: trim.start > END_TOLERANCE ? threeDecimals(trim.start) : null,
    trimEnd: trim.end < duration - END_TOLERANCE ? threeDecimals(trim.end) : null,
  };
}
