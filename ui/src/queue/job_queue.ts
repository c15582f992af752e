import { errorText, isCancelError } from '../bridge/errors';
import type { JobListener, JobState, QueuedJob } from './job_types';

/** Progress events of one job come at most this often (reports of 1 excepted). */
const PROGRESS_INTERVAL_MS = 150;

export interface JobQueue {
  add(job: QueuedJob): void;
  cancel(id: string): void;
  cancelAll(): void;
  setConcurrency(count: number): void;
  readonly concurrency: number;
  /** Adds a listener of job events; returns the operation that removes it. */
  onJob(listener: JobListener): () => void;
}

export function clampConcurrency(count: number, fallback: number): number {
  if (typeof count !== 'number' || Number.isNaN(count)) return fallback;
  return Math.min(8, Math.max(1, Math.floor(count + 0.5)));
}

/** Runs queued work in arrival order, at most `concurrency` jobs at a time. */
export function createJobQueue(now: () => number = () => performance.now()): JobQueue {
  const waiting: QueuedJob[] = [];
  const running = new Map<string, AbortController>();
  const listeners = new Set<JobListener>();
  let concurrency = 2;

  function send(patch: JobState): void {
    for (const listener of [...listeners]) listener(patch);
  }

  function startWhatMayStart(): void {
    while (running.size < concurrency && waiting.length > 0) {
      runJob(waiting.shift()!);
    }
  }

  function runJob(job: QueuedJob): void {
    const controller = new AbortController();
    running.set(job.id, controller);
    const startedAt = now();
    let lastEventAt: number | null = null;
    let ended = false;
    send({ id: job.id, status: 'running', progress: 0 });

    const onProgress = (fraction: number, message?: string) => {
      // Reports that arrive after the run ended must not move the job back to running.
      if (ended) return;
      const at = now();
      if (lastEventAt !== null && at - lastEventAt < PROGRESS_INTERVAL_MS && fraction < 1) return;
      lastEventAt = at;
      const elapsed = (at - startedAt) / 1000;
      const eta = fraction > 0.02 ? (elapsed / fraction) * (1 - fraction) : undefined;
      send({ id: job.id, status: 'running', progress: fraction, message, eta });
    };

    // A run that throws before returning its promise is handled like one that rejects.
    new Promise<string[]>((resolve) => resolve(job.run({ signal: controller.signal, onProgress })))
      .then(
        (outputs) => {
          ended = true;
          send({ id: job.id, status: 'done', progress: 1, outputs });
        },
        (failure: unknown) => {
          ended = true;
          if (isCancelError(failure) || controller.signal.aborted) {
            send({ id: job.id, status: 'canceled', progress: 0 });
          } else {
            send({ id: job.id, status: 'error', progress: 0, error: errorText(failure) });
          }
        },
      )
      .finally(() => {
        running.delete(job.id);
        startWhatMayStart();
      });
  }

  return {
    add(job) {
      waiting.push(job);
      send({ id: job.id, status: 'queued', progress: 0 });
      startWhatMayStart();
    },
    cancel(id) {
      const at = waiting.findIndex((job) => job.id === id);
      if (at >= 0) {
        waiting.splice(at, 1);
        send({ id, status: 'canceled', progress: 0 });
        return;
      }
      running.get(id)?.abort();
    },
    cancelAll() {
      for (const job of waiting.splice(0)) send({ id: job.id, status: 'canceled', progress: 0 });
      for (const controller of running.values()) controller.abort();
    },
    setConcurrency(count) {
      concurrency = clampConcurrency(count, concurrency);
      startWhatMayStart();
    },
    get concurrency() {
      return concurrency;
    },
    onJob(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
