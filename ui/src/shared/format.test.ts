import { describe, expect, it } from 'vitest';
import { formatDuration, formatSize, parseDuration } from './format';

describe('formatDuration', () => {
  it.each([
    [65, false, '1:05'],
    [3661, false, '1:01:01'],
    [5.34, true, '0:05.3'],
    [-65, false, '-1:05'],
    [0, false, '0:00'],
    [59.99, false, '0:59'],
    // Rounding to tenths happens before the split, so 60 seconds carry into the minutes.
    [59.96, true, '1:00.0'],
    [3599.97, true, '1:00:00.0'],
    [125.05, true, '2:05.1'],
    [36000, false, '10:00:00'],
    [null, false, '–'],
    [undefined, true, '–'],
    [Number.NaN, false, '–'],
    [Number.POSITIVE_INFINITY, false, '–'],
  ])('%j (tenths %j) is %j', (seconds, tenths, expected) => {
    expect(formatDuration(seconds, tenths)).toBe(expected);
  });
});

describe('parseDuration', () => {
  it.each([
    ['1:30', 90],
    ['4:05.5', 245.5],
    ['1,5', 1.5],
    ['90', 90],
    [' 1:02:03 ', 3723],
    [':30', 30],
    ['a:10', null],
    ['   ', null],
    ['', null],
  ])('%j is %j', (text, expected) => {
    expect(parseDuration(text)).toBe(expected);
  });
});

describe('formatSize', () => {
  it.each([
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '2 KB'],
    [1572864, '1.5 MB'],
    [1024 ** 3 * 2.25, '2.3 GB'],
    [1024 ** 4, '1024.0 GB'],
    [0, '–'],
    [null, '–'],
  ])('%j is %j', (bytes, expected) => {
    expect(formatSize(bytes)).toBe(expected);
  });
});
