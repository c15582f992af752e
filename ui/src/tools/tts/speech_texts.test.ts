import { describe, expect, it } from 'vitest';
import { preferredVoice, readingEstimate } from './speech_texts';

const voice = (id: string, label: string) => ({ id, label });

describe('preferredVoice', () => {
  it.each([
    [[voice('en', 'English (en-us)'), voice('it', 'Voce (it_IT)'), voice('it2', 'Italian (it)')], 'it'],
    [[voice('en', 'English (en-us)'), voice('x', 'Altra (IT-it)')], 'x'],
    [[voice('en', 'English (en-us)'), voice('i', 'Italian (it)')], 'i'],
    [[voice('en', 'English (en-us)'), voice('g', 'German (de)')], ''],
    [[voice('k', 'Kit (en-us)')], ''],
    [[], ''],
  ])('%j picks "%s"', (voices, expected) => {
    expect(preferredVoice(voices)).toBe(expected);
  });
});

describe('readingEstimate', () => {
  it.each([
    [Array(300).fill('parola').join(' '), 1.5, '300 parole · circa 1:20'],
    ['  uno\n due\tTre  ', 1, '3 parole · circa 0:01'],
    [Array(9000).fill('x').join(' '), 0.5, '9000 parole · circa 2:00:00'],
    ['   \n ', 1, null],
  ])('%#: at speed %s gives %s', (text, speed, expected) => {
    expect(readingEstimate(text, speed)).toBe(expected);
  });
});
