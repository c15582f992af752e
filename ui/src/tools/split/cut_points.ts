// Which typed cut points a split can use.

/**
 * The points strictly inside a file of the given duration, ascending, each once. A point at or past
 * either end cuts nothing, and with the duration unknown no point can be placed.
 */
export function cutPointsWithin(times: readonly number[], duration: number | null | undefined): number[] {
  if (!duration || !(duration > 0)) return [];
  const inside = times.filter((time) => time > 0 && time < duration);
  return [...new Set(inside)].sort((a, b) => a - b);
}
