import { describe, expect, it } from 'vitest';
import { newId } from './new_id';

describe('newId', () => {
  it.each([
    [0.123456789, '4fzzzxjy'],
    [0.5, 'i0000000'],
  ])('takes 8 fraction digits of %j in base 36, then the time', (random, digits) => {
    const now = 1_700_000_000_000;
    expect(newId(() => random, now)).toBe(digits + now.toString(36));
  });
});
