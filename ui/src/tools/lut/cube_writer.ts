// The ".cube" text of a grid, and the file name a preset's name gives.
import { withoutHiddenCharacters } from '../naming/hidden_characters';

// Control characters (U+0000 to U+001F), built from text since a literal range in a pattern
// reads as a mistake.
const CONTROL = '\\u0000-\\u001f';
const TITLE_BREAKS = new RegExp(`[${CONTROL}\\u007f]`, 'g');
const NOT_IN_FILE_NAMES = new RegExp(`[${CONTROL}<>:"/\\\\|?*]`, 'g');

const ZERO = 48;
const BLANK = 32;
const LINE_FEED = 10;
/** Bytes of one data line: three values of 8 characters, two blanks and the line feed. */
const LINE_BYTES = 27;

/**
 * Writes a value at `at` as fixed point with 6 decimals, halves rounded up; held to 0..1, NaN as
 * 0. The grid's values are 32-bit floats (24 significant bits), so x × 10⁶ and the half added to
 * it are exact in double precision, and the floor rounds exactly as a decimal reading would.
 */
function putNumber(bytes: Uint8Array, at: number, x: number): void {
  const held = x > 0 ? (x < 1 ? x : 1) : 0;
  let millionths = Math.floor(held * 1e6 + 0.5);
  bytes[at] = millionths === 1e6 ? ZERO + 1 : ZERO;
  bytes[at + 1] = 46; // "."
  for (let digit = 7; digit >= 2; digit--) {
    bytes[at + digit] = ZERO + (millionths % 10);
    millionths = Math.floor(millionths / 10);
  }
}

/**
 * The ".cube" file of an N-point grid: five header lines, then one line per entry, red fastest.
 * The title cannot end its line early: double quotes become apostrophes and control characters
 * (a line break in a preset's name) become blanks. The data lines are laid out as bytes, since a
 * 65-point table has 274,625 of them and is made on the page's script thread.
 */
export function writeCube(grid: Float32Array, n: number, title: string): string {
  const safeTitle = title.replace(/"/g, "'").replace(TITLE_BREAKS, ' ');
  const header = [
    `TITLE "${safeTitle}"`,
    '# Creato con Morfanto',
    `LUT_3D_SIZE ${n}`,
    'DOMAIN_MIN 0.0 0.0 0.0',
    'DOMAIN_MAX 1.0 1.0 1.0',
    '',
  ].join('\n');
  const entries = n * n * n;
  const bytes = new Uint8Array(entries * LINE_BYTES);
  for (let entry = 0, at = 0; entry < entries; entry++, at += LINE_BYTES) {
    putNumber(bytes, at, grid[entry * 3]);
    bytes[at + 8] = BLANK;
    putNumber(bytes, at + 9, grid[entry * 3 + 1]);
    bytes[at + 17] = BLANK;
    putNumber(bytes, at + 18, grid[entry * 3 + 2]);
    bytes[at + 26] = LINE_FEED;
  }
  return header + new TextDecoder().decode(bytes);
}

/**
 * A file name stem from a preset's name: characters no file system takes become "_", hidden ones
 * are left out.
 */
export function lutFileName(name: string): string {
  const replaced = withoutHiddenCharacters(name).replace(NOT_IN_FILE_NAMES, '_').trim();
  const stem = Array.from(replaced).slice(0, 120).join('');
  return stem === '' ? 'LUT' : stem;
}
