// What CUE tracks are written as: file names "<NN> - <title>.<ext>", safe for any file system the
// user may copy them to and never too long for Linux (255 bytes a name), and their tags' values.
// eslint-disable-next-line no-control-regex -- control characters are what is replaced
const UNSAFE = /[<>:"/\\|?*\u0000-\u001f]/g;
// eslint-disable-next-line no-control-regex -- control characters are what is removed
const CONTROL = /[\u0000-\u001f]/g;
const MAX_CHARACTERS = 120;
const MAX_NAME_BYTES = 255;
// Room left for the " (9999)" that `uniquePath` may add before the extension.
const NUMBER_ROOM = ' (9999)'.length;

const utf8 = new TextEncoder();

function bytesOf(text: string): number {
  return utf8.encode(text).length;
}

/** The title with unsafe characters replaced, trimmed and cut to 120 characters. */
export function safeTitle(title: string): string {
  return Array.from(title.replace(UNSAFE, '_').trim()).slice(0, MAX_CHARACTERS).join('');
}

/** A title or performer fit to pass as a tag: a control character (a NUL above all) can't be. */
export function tagValue(value: string | undefined): string {
  return (value ?? '').replace(CONTROL, '').trim();
}

/** The whole file name of a track; an empty title falls back to "Traccia <number>". */
export function trackFileName(number: number, title: string | undefined, extension: string): string {
  const prefix = `${String(number).padStart(2, '0')} - `;
  const suffix = `.${extension}`;
  let name = safeTitle(title ?? '');
  if (name === '') name = `Traccia ${number}`;
  const budget = MAX_NAME_BYTES - NUMBER_ROOM - bytesOf(prefix) - bytesOf(suffix);
  const characters = Array.from(name);
  while (characters.length > 0 && bytesOf(characters.join('')) > budget) characters.pop();
  name = characters.join('').trim();
  if (name === '') name = `Traccia ${number}`;
  return prefix + name + suffix;
}
