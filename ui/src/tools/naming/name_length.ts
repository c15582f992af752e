// Names made from a source's name or from text inside a file can be longer than Linux takes for
// one name (255 bytes of UTF-8). They are cut before their ending, leaving room for the " (9999)"
// that `uniquePath` may add.
import { suffixOf } from '../../shared/paths';

/** The highest number `uniquePath` puts into a name. */
export const LAST_NUMBER = 9999;

export const MAX_NAME_BYTES = 255;
const NAME_BYTES = MAX_NAME_BYTES - ` (${LAST_NUMBER})`.length;

const utf8 = new TextEncoder();
export const utf8Length = (text: string) => utf8.encode(text).length;

function characterBytes(codePoint: number): number {
  // A lone surrogate is written as U+FFFD, three bytes.
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

/** The longest start of `text` in whole characters that takes at most `bytes` bytes of UTF-8. */
export function cutToBytes(text: string, bytes: number): string {
  let used = 0;
  let end = 0;
  for (const character of text) {
    used += characterBytes(character.codePointAt(0)!);
    if (used > bytes) break;
    end += character.length;
  }
  return text.slice(0, end);
}

/**
 * `name` itself when it fits, else cut at whole characters before `ending` (its extension unless
 * told; `name` ends with it), which is kept; an ending too long to keep is cut with the rest.
 */
export function fitName(name: string, ending = suffixOf(name)): string {
  if (utf8Length(name) <= NAME_BYTES) return name;
  const head = cutToBytes(name.slice(0, name.length - ending.length), NAME_BYTES - utf8Length(ending)).trimEnd();
  return head === '' ? cutToBytes(name, NAME_BYTES).trimEnd() : head + ending;
}

/** `stem` cut, as `fitName` cuts, so that `stem` + `ending` fits one name. */
export function fitStem(stem: string, ending: string): string {
  const fitted = fitName(stem + ending, ending);
  return fitted.endsWith(ending) ? fitted.slice(0, fitted.length - ending.length) : fitted;
}
