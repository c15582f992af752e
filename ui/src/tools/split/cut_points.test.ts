// Which typed cut points a split uses.
import { describe, expect, it } from 'vitest';
import { cutPointsWithin } from './cut_points';

describe('cut points within a file', () => {
  it.each([
    ['inside, sorted', [245.5, 90, 999], 300, [90, 245.5]],
    ['both ends and beyond dropped', [0, 37, 50, -1], 37, []],
    ['one past the end of a 37 s clip', [50], 37, []],
    ['a repeated point cuts once', [10, 10, 5], 37, [5, 10]],
    ['unknown duration', [5], undefined, []],
    ['zero duration', [5], 0, []],
    ['not a number', [Number.NaN, 3], 10, [3]],
  ])('%s', (_, times, duration, inside) => {
    expect(cutPointsWithin(times, duration)).toEqual(inside);
  });
});
