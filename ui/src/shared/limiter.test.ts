import { describe, expect, it } from 'vitest';
import { createLimiter } from './limiter';

function gate() {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { open, opened };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('createLimiter', () => {
  it('runs at most the limit at once and starts the rest in order as places free up', async () => {
    let limit = 2;
    const limiter = createLimiter(() => limit);
    const gates = [gate(), gate(), gate(), gate()];
    const started: number[] = [];
    const results = gates.map((entry, at) =>
      limiter.run(async () => {
        started.push(at);
        await entry.opened;
        return at * 10;
      }),
    );
    await settle();
    expect(started).toEqual([0, 1]);
    gates[1].open();
    await settle();
    expect(started).toEqual([0, 1, 2]);
    limit = 3;
    gates[0].open();
    await settle();
    expect(started).toEqual([0, 1, 2, 3]);
    gates[2].open();
    gates[3].open();
    expect(await Promise.all(results)).toEqual([0, 10, 20, 30]);
  });

  it('frees the place of work that fails, also of work that throws before its promise', async () => {
    const limiter = createLimiter(() => 1);
    const failed = limiter.run(() => Promise.reject(new Error('no')));
    const thrown = limiter.run((): Promise<number> => {
      throw new Error('subito');
    });
    const after = limiter.run(() => Promise.resolve(7));
    await expect(failed).rejects.toThrow('no');
    await expect(thrown).rejects.toThrow('subito');
    expect(await after).toBe(7);
  });
});
