// Characters that reorder or hide part of a name are left out of names made from text in files.
import { describe, expect, it } from 'vitest';
import { withoutHiddenCharacters } from './hidden_characters';

describe('withoutHiddenCharacters', () => {
  it.each([
    ['right-to-left override, the ".jpg" trick', 'abc\u202egpj.exe', 'abcgpj.exe'],
    ['the other embeddings and overrides', '\u202aa\u202bb\u202cc\u202dd', 'abcd'],
    ['isolates, first and last', '\u2066a\u2067b\u2068c\u2069', 'abc'],
    ['direction marks', '\u200eleft\u200f\u061c', 'left'],
    ['zero-width space, word joiner and invisible operators', 'a\u200bb\u2060c\u2064d', 'abcd'],
    ['a byte-order mark inside or at the start', '\ufeffTitolo\ufeff', 'Titolo'],
    ['only hidden characters', '\u202e\u200b', ''],
  ])('removes %s', (_, text, kept) => {
    expect(withoutHiddenCharacters(text)).toBe(kept);
  });

  it.each([
    ['the joiners of Persian and emoji sequences', 'می\u200cخواهم 👩\u200d💻'],
    ['the characters just outside the ranges', '\u200a\u2010\u2029\u206a\u2070\ufefe'],
    ['Arabic and Hebrew letters themselves', 'مرحبا שלום'],
    ['control characters, which names replace on their own', 'a\u0007b'],
  ])('keeps %s', (_, text) => {
    expect(withoutHiddenCharacters(text)).toBe(text);
  });
});
