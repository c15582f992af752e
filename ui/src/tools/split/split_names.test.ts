// CUE sheets read into tracks, their bytes decoded, and the track file names made from them.
import { describe, expect, it } from 'vitest';
import { decodeCueBytes, parseCueSheet } from './cue_sheet';
import { tagValue, trackFileName } from './track_names';

describe('CUE sheets', () => {
  it('reads the album, performers, titles and INDEX 01 starts, in any letter case', () => {
    const sheet = parseCueSheet(
      'performer "Band"\r\nTITLE  Album \nFILE "a.wav" WAVE\n track 1 audio\n  title "Uno"\n  INDEX 01 00:00:00\n' +
        'TRACK 02 AUDIO\n  INDEX 00 01:00:00\n  INDEX 01 01:02:37\n  PERFORMER "Ospite"\n  TITLE "Due"\n  TITLE "Due bis"\n',
    );
    expect(sheet).toEqual({
      performer: 'Band',
      album: 'Album',
      tracks: [
        { number: 1, start: 0, title: 'Uno' },
        { number: 2, start: 62 + 37 / 75, title: 'Due bis', performer: 'Ospite' },
      ],
    });
  });

  it('gives no tracks for a sheet without TRACK lines', () => {
    expect(parseCueSheet('REM x\nTITLE "Solo"\nINDEX 01 00:01:00').tracks).toEqual([]);
  });

  it.each([
    ['UTF-8', new Uint8Array([0x43, 0x61, 0x66, 0x66, 0xc3, 0xa8]), 'Caffè'],
    ['UTF-8 with a byte-order mark', new Uint8Array([0xef, 0xbb, 0xbf, 0xc3, 0xa8]), 'è'],
    ['windows-1252', new Uint8Array([0x43, 0x61, 0x66, 0x66, 0xe8, 0x80]), 'Caffè€'],
    ['windows-1252 at both ends of its own range', new Uint8Array([0x80, 0x82, 0x8c, 0x8e, 0x91, 0x9c, 0x9e, 0x9f, 0xff]), '€‚ŒŽ‘œžŸÿ'],
    ['windows-1252 bytes it leaves undefined', new Uint8Array([0xe8, 0x81, 0x8d, 0x8f, 0x90, 0x9d]), 'è\u0081\u008d\u008f\u0090\u009d'],
  ])('decodes %s', (_, bytes, text) => {
    expect(decodeCueBytes(bytes)).toBe(text);
  });
});

describe('track file names', () => {
  const bytes = (text: string) => new TextEncoder().encode(text).length;

  it.each([
    [3, 'Rock/Pop: Live?', 'flac', '03 - Rock_Pop_ Live_.flac'],
    [12, '  <a>|"b"*\\c\u0007  ', 'mp3', '12 - _a___b___c_.mp3'],
    [4, undefined, 'flac', '04 - Traccia 4.flac'],
    [5, '   ', 'flac', '05 - Traccia 5.flac'],
    [6, '..', 'flac', '06 - ...flac'],
    [123, 'x'.repeat(200), 'm4a', `123 - ${'x'.repeat(120)}.m4a`],
    [7, 'a\u007fb\u0085c\u009f', 'flac', '07 - a_b_c_.flac'],
    [1, 'abc\u202egpj.exe', 'flac', '01 - abcgpj.exe.flac'],
    [2, '\ufeffTitolo\u200b \u2066(live)\u2069', 'flac', '02 - Titolo (live).flac'],
    [8, '\u202e\u200f', 'mp3', '08 - Traccia 8.mp3'],
    [9, '👩\u200d💻 می\u200cخواهم', 'flac', '09 - 👩\u200d💻 می\u200cخواهم.flac'],
  ])('track %i titled %j gives %s', (number, title, extension, name) => {
    expect(trackFileName(number, title, extension)).toBe(name);
  });

  it.each([
    ['Uno\u0000Due', 'UnoDue'],
    [' \u0007Caffè\t\r\n', 'Caffè'],
    ['Caf\u007ff\u0081è\u009f', 'Caffè'],
    ['\u0000', ''],
    [undefined, ''],
    ['Rock/Pop: Live?', 'Rock/Pop: Live?'],
  ])('tags %j as %j', (value, tag) => {
    expect(tagValue(value)).toBe(tag);
  });

  it('keeps a name of long letters within 255 bytes, with room for a number', () => {
    const name = trackFileName(1, '語'.repeat(120), 'flac');
    expect(bytes(name) + ' (9999)'.length).toBeLessThanOrEqual(255);
    expect(name).toMatch(/^01 - 語+\.flac$/);
  });
});

describe('CUE values read into tags and file names', () => {
  const windows1252 = (text: string) => Uint8Array.from(text, (character) => character.charCodeAt(0));
  const utf8 = (text: string) => new TextEncoder().encode(text);
  const sheet = (album: string, performer: string, title: string) =>
    `PERFORMER ${performer}\r\nTITLE ${album}\r\nTRACK 01 AUDIO\r\n  TITLE ${title}\r\n  INDEX 01 00:00:00\r\n`;

  it.each([
    // sheet, then the album, artist and title tags and the track's file name
    ['windows-1252 with the ü of a cp850 sheet (0x81)', windows1252(sheet('"Gr\xfc\xdfe"', '"M\x81ller"', '"M\x81ller \xe8"')),
      'Grüße', 'Mller', 'Mller è', '01 - M_ller è.flac'],
    ['windows-1252 with every byte it leaves undefined, and DEL', windows1252(sheet('"a\x8db\x8fc"', '"d\x90e"', '"f\x9dg\x7fh"')),
      'abc', 'de', 'fgh', '01 - f_g_h.flac'],
    ['windows-1252 with a title of undefined bytes alone', windows1252(sheet('"\x81"', '"\x9d\x90"', '"\x8d\x8f"')),
      '', '', '', '01 - __.flac'],
    ['UTF-8 with line and paragraph separators', utf8(sheet('"Uno\u2029Due"', 'Tre\u2028Quattro', '"Cinque\u2028Sei"')),
      'Uno Due', 'Tre Quattro', 'Cinque Sei', '01 - Cinque Sei.flac'],
    ['UTF-8 with a separator next to the quotes', utf8(sheet('"\u2028Uno"', '"Due\u2029"', '\u2028"Tre"\u2029')),
      'Uno', 'Due', 'Tre', '01 - Tre.flac'],
    ['UTF-8 with C1 controls', utf8(sheet('"Al\u0085bum"', '"Gruppo\u009f"', '"Uno\u0080\u009fDue"')),
      'Album', 'Gruppo', 'UnoDue', '01 - Uno__Due.flac'],
  ])('reads %s', (_, bytes, album, artist, title, name) => {
    const read = parseCueSheet(decodeCueBytes(bytes));
    const [track] = read.tracks;
    expect([tagValue(read.album), tagValue(read.performer), tagValue(track.title)]).toEqual([album, artist, title]);
    expect(trackFileName(track.number, track.title, 'flac')).toBe(name);
  });
});
