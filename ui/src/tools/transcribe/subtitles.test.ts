import { describe, expect, it } from 'vitest';
import { formatSubtitleTime, toPlainText, toSrt, toVtt, transcriptText } from './subtitles';

describe('formatSubtitleTime', () => {
  it.each([
    [3725.0427, ',', '01:02:05,043'],
    [-0.2, ',', '00:00:00,000'],
    [0.0005, ',', '00:00:00,001'],
    [0.0004, '.', '00:00:00.000'],
    [59.9996, '.', '00:01:00.000'],
    [3599.999, ',', '00:59:59,999'],
    [360000, ',', '100:00:00,000'],
    [Number.NaN, ',', '00:00:00,000'],
  ])('%s s with "%s" gives %s', (seconds, separator, expected) => {
    expect(formatSubtitleTime(seconds, separator)).toBe(expected);
  });
});

const two = [
  { start: 0, end: 1.5, text: ' Ciao a tutti. ' },
  { start: 3661.25, end: 3662, text: 'Prima riga\nseconda riga' },
];

describe('subtitle files', () => {
  it('SubRip numbers its blocks from 1 and separates them with one blank line', () => {
    expect(toSrt(two)).toBe(
      '1\n00:00:00,000 --> 00:00:01,500\nCiao a tutti.\n' +
        '\n' +
        '2\n01:01:01,250 --> 01:01:02,000\nPrima riga\nseconda riga\n',
    );
  });

  it('WebVTT starts with its header and a blank line, with dots and no numbers', () => {
    expect(toVtt(two)).toBe(
      'WEBVTT\n\n' +
        '00:00:00.000 --> 00:00:01.500\nCiao a tutti.\n' +
        '\n' +
        '01:01:01.250 --> 01:01:02.000\nPrima riga\nseconda riga\n',
    );
  });

  it('a segment with no words keeps its block with an empty text line', () => {
    expect(toSrt([{ start: 1, end: 2, text: '   ' }])).toBe('1\n00:00:01,000 --> 00:00:02,000\n\n');
  });

  it('no segments give an empty SubRip, a bare WebVTT header and a plain text of one line break', () => {
    expect(toSrt([])).toBe('');
    expect(toVtt([])).toBe('WEBVTT\n\n');
    expect(toPlainText([])).toBe('\n');
  });

  it('plain text joins the segments with single blanks', () => {
    const segments = [
      { start: 0, end: 1, text: ' Ciao ' },
      { start: 1, end: 2, text: 'a   tutti\n' },
    ];
    expect(toPlainText(segments)).toBe('Ciao a tutti\n');
  });

  it('picks the writer by format, plain text for anything else', () => {
    expect(transcriptText('srt', two)).toBe(toSrt(two));
    expect(transcriptText('vtt', two)).toBe(toVtt(two));
    expect(transcriptText('txt', two)).toBe('Ciao a tutti. Prima riga seconda riga\n');
  });
});
