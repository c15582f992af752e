import { describe, expect, it } from 'vitest';
import { makeJobId } from './job_id';

describe('makeJobId', () => {
  it('is "p", the time in base 36 and a growing counter in base 36', () => {
    const now = 1_700_000_000_000;
    const first = makeJobId(now);
    const second = makeJobId(now);
    const prefix = 'p' + now.toString(36);
    expect(first.startsWith(prefix)).toBe(true);
    const counter = parseInt(first.slice(prefix.length), 36);
    expect(second).toBe(prefix + (counter + 1).toString(36));
  });
});
