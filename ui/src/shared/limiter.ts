// Runs work at most `limit()` at a time; the rest waits and starts in the order it was given.

export interface Limiter {
  run<T>(work: () => Promise<T>): Promise<T>;
}

export function createLimiter(limit: () => number): Limiter {
  let running = 0;
  const waiting: (() => void)[] = [];

  function startWaiting(): void {
    while (waiting.length > 0 && running < Math.max(1, limit())) {
      running += 1;
      waiting.shift()!();
    }
  }

  return {
    run<T>(work: () => Promise<T>): Promise<T> {
      return new Promise<T>((resolve, reject) => {
        waiting.push(() => {
          new Promise<T>((done) => done(work()))
            .then(resolve, reject)
            .finally(() => {
              running -= 1;
              startWaiting();
            });
        });
        startWaiting();
      });
    },
  };
}
