// The ".cube" text of a grid, and the file name a preset's name gives.

// Control characters (U+0000 to U+001F), built from text since a literal range in a pattern
// reads as a mistake.
const CONTROL = '\\u0000-\\u001f';
const TITLE_BREAKS = new RegExp(`[${CONTROL}\\u007f]`, 'g');
const NOT_IN_FILE_NAMES = new RegExp(`[${CONTROL}<>:"/\\\\|?*]`, 'g');

/** A value as written: fixed point with 6 decimals (halves up); held to 0..1, NaN as 0. */
function cubeNumber(x: number): string {
  return (x > 0 ? (x < 1 ? x : 1) : 0).toFixed(6);
}

/**
 * The ".cube" file of an N-point grid: five header lines, then one line per entry, red fastest.
 * The title cannot end its line early: double quotes become apostrophes and control characters
 * (a line break in a preset's name) become blanks.
 */
export function writeCube(grid: Float32Array, n: number, title: string): string {
  const safeTitle = title.replace(/"/g, "'").replace(TITLE_BREAKS, ' ');
  const lines = [
    `TITLE "${safeTitle}"`,
    '# Creato con Morfanto',
    `LUT_3D_SIZE ${n}`,
    'DOMAIN_MIN 0.0 0.0 0.0',
    'DOMAIN_MAX 1.0 1.0 1.0',
  ];
  const count = n * n * n * 3;
  for (let at = 0; at < count; at += 3) {
    lines.push(`${cubeNumber(grid[at])} ${cubeNumber(grid[at + 1])} ${cubeNumber(grid[at + 2])}`);
  }
  return lines.join('\n') + '\n';
}

/** A file name stem from a preset's name: characters no file system takes become "_". */
export function lutFileName(name: string): string {
  const replaced = name.replace(NOT_IN_FILE_NAMES, '_').trim();
  const stem = Array.from(replaced).slice(0, 120).join('');
  return stem === '' ? 'LUT' : stem;
}
