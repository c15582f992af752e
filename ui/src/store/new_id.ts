/** 8 random base-36 digits, then the time in ms in base 36. */
export function newId(random: () => number = Math.random, now: number = Date.now()): string {
  const digits = random().toString(36).split('.')[1] ?? '';
  return digits.slice(0, 8).padEnd(8, '0') + now.toString(36);
}
