// Names cut to fit one file-system name, with room for the number `uniquePath` may add.
import { describe, expect, it } from 'vitest';
import { fitName } from './name_length';

const bytes = (text: string) => new TextEncoder().encode(text).length;

describe('fitName', () => {
  it.each([
    ['a name that fits', 'a'.repeat(248), undefined, 'a'.repeat(248)],
    ['one byte too many, without extension', 'a'.repeat(249), undefined, 'a'.repeat(248)],
    ['a long stem', 'x'.repeat(300) + '.ttf', undefined, 'x'.repeat(244) + '.ttf'],
    ['three-byte characters', '語'.repeat(100) + '.ttf', undefined, '語'.repeat(81) + '.ttf'],
    ['characters outside the BMP', '🎵'.repeat(70) + '.otf', undefined, '🎵'.repeat(61) + '.otf'],
    ['a blank where it is cut', 'a'.repeat(243) + ' ' + 'b'.repeat(50) + '.ttf', undefined, 'a'.repeat(243) + '.ttf'],
    ['an ending it is told to keep', 'film'.repeat(70) + ' - audio 2 fre.m4a', ' - audio 2 fre.m4a',
      'film'.repeat(57) + 'fi - audio 2 fre.m4a'],
    ['an extension too long to keep', 'a.' + '語'.repeat(100), undefined, 'a.' + '語'.repeat(82)],
  ])('%s', (_, name, ending, fitted) => {
    const result = fitName(name, ending);
    expect(result).toBe(fitted);
    expect(bytes(result) + ' (9999)'.length).toBeLessThanOrEqual(255);
  });
});
