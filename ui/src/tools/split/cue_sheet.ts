// Reading CUE sheets: the album's title and performer, and each track's number, start, title
// and performer. Only TRACK, TITLE, PERFORMER and INDEX 01 lines count.

export interface CueTrack {
  number: number;
  start: number;
  title?: string;
  performer?: string;
}

export interface CueSheet {
  performer?: string;
  album?: string;
  tracks: CueTrack[];
}

const TRACK = /^TRACK\s+(\d+)/i;
// `s`: a value may hold U+2028 or U+2029, which `.` alone does not match.
const TITLE = /^TITLE\s+(.+)$/is;
const PERFORMER = /^PERFORMER\s+(.+)$/is;
const LINE_SEPARATORS = /[\u2028\u2029]/g;
// CUE times are minutes, seconds and frames of 1/75 s.
const INDEX_01 = /^INDEX\s+01\s+(\d+):(\d+):(\d+)/i;

/** Line and paragraph separators become blanks: a value is one line of text. */
function valueOf(text: string): string {
  const value = text.replace(LINE_SEPARATORS, ' ').trim();
  return value.length >= 2 && value.startsWith('"') && value.endsWith('"') ? value.slice(1, -1) : value;
}

/** Never fails: lines it does not know are skipped. */
export function parseCueSheet(text: string): CueSheet {
  const sheet: CueSheet = { tracks: [] };
  let current: CueTrack | undefined;
  for (const raw of text.split('\n')) {
    const line = raw.replace(/\r$/, '').trim();
    let match: RegExpMatchArray | null;
    if ((match = line.match(TRACK))) {
      current = { number: Number(match[1]), start: 0 };
      sheet.tracks.push(current);
    } else if ((match = line.match(TITLE))) {
      if (current) current.title = valueOf(match[1]);
      else sheet.album = valueOf(match[1]);
    } else if ((match = line.match(PERFORMER))) {
      if (current) current.performer = valueOf(match[1]);
      else sheet.performer = valueOf(match[1]);
    } else if ((match = line.match(INDEX_01)) && current) {
      current.start = Number(match[1]) * 60 + Number(match[2]) + Number(match[3]) / 75;
    }
  }
  return sheet;
}

// Windows-1252 differs from Latin-1 only in 0x80–0x9F. Some TextDecoder builds (Node's, among
// others) decode that range as Latin-1 control characters: those are mapped afterwards. The five
// bytes that windows-1252 leaves undefined stay control characters in every build.
const CP1252_HIGH =
  '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
  '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178';

const LATIN1_IN_PLACE_OF_CP1252 = /[\u0080\u0082-\u008c\u008e\u0091-\u009c\u009e\u009f]/g;

function decodeWindows1252(bytes: Uint8Array): string {
  return new TextDecoder('windows-1252')
    .decode(bytes)
    .replace(LATIN1_IN_PLACE_OF_CP1252, (character) => CP1252_HIGH[character.charCodeAt(0) - 0x80]);
}

/** UTF-8 (a byte-order mark dropped), or windows-1252 when the bytes are not valid UTF-8. */
export function decodeCueBytes(bytes: Uint8Array): string {
  const utf8 = new TextDecoder('utf-8').decode(bytes);
  if (!utf8.includes('\uFFFD')) return utf8;
  return decodeWindows1252(bytes);
}
