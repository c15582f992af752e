// What CUE tracks are written as: file names "<NN> - <title>.<ext>", safe for any file system the
// user may copy them to and never too long for Linux (255 bytes a name), and their tags' values.
// A sheet read as windows-1252 holds C1 controls where its bytes are undefined there (0x81 is
// "ü" in a cp850 sheet): they count as control characters like DEL and U+0000–U+001F.
import { withoutHiddenCharacters } from '../naming/hidden_characters';
import { fitName } from '../naming/name_length';

// eslint-disable-next-line no-control-regex -- control characters are what is replaced
const UNSAFE = /[<>:"/\\|?*\u0000-\u001f\u007f-\u009f]/g;
// eslint-disable-next-line no-control-regex -- control characters are what is removed
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/g;
const MAX_CHARACTERS = 120;

/**
 * The title without hidden characters, with unsafe characters replaced, trimmed and cut to 120
 * characters.
 */
export function safeTitle(title: string): string {
  return Array.from(withoutHiddenCharacters(title).replace(UNSAFE, '_').trim()).slice(0, MAX_CHARACTERS).join('');
}

/** A title or performer fit to pass as a tag: a control character (a NUL above all) can't be. */
export function tagValue(value: string | undefined): string {
  return (value ?? '').replace(CONTROL, '').trim();
}

/** The whole file name of a track; an empty title falls back to "Traccia <number>". */
export function trackFileName(number: number, title: string | undefined, extension: string): string {
  const suffix = `.${extension}`;
  const name = safeTitle(title ?? '') || `Traccia ${number}`;
  return fitName(`${String(number).padStart(2, '0')} - ${name}${suffix}`, suffix);
}
