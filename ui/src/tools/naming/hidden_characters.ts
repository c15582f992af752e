// Characters that change how a name reads without being seen. The bidirectional controls (U+061C,
// U+200E, U+200F, U+202A–U+202E, U+2066–U+2069) reorder what follows them: "abc", U+202E,
// "gpj.exe.flac" shows as "abccalf.exe.jpg". The zero-width ones (U+200B, U+2060–U+2064, U+FEFF)
// hide where two names differ. Names made from text inside a file leave them out. U+200C and
// U+200D stay: Persian, the Indic scripts and emoji sequences need them, and they move nothing.
const HIDDEN = /[\u061c\u200b\u200e\u200f\u202a-\u202e\u2060-\u2064\u2066-\u2069\ufeff]/g;

/** `text` without the bidirectional controls and the zero-width characters. */
export function withoutHiddenCharacters(text: string): string {
  return text.replace(HIDDEN, '');
}
