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
  ])('track %i titled %j gives %s', (number, title, extension, name) => {
    expect(trackFileName(number, title, extension)).toBe(name);
  });

  it.each([
    ['Uno\u0000Due', 'UnoDue'],
    [' \u0007Caffè\t\r\n', 'Caffè'],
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
