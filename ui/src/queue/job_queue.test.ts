import { describe, expect, it } from 'vitest';
import { CancelError } from '../bridge/errors';
import { deferred, settle } from '../test/fake_transport';
import { createJobQueue } from './job_queue';
import type { JobState, RunContext } from './job_types';

/** A queue on a hand-moved clock, with jobs whose runs the test ends. */
function setup() {
  let clock = 0;
  const queue = createJobQueue(() => clock);
  const events: JobState[] = [];
  queue.onJob((event) => events.push(event));
  const runs = new Map<string, { context: RunContext; end: ReturnType<typeof deferred<string[]>> }>();
  const add = (id: string) => {
    const end = deferred<string[]>();
    queue.add({
      id,
      run: (context) => {
        runs.set(id, { context, end });
        return end.promise;
      },
    });
  };
  const statusOf = (id: string) => events.filter((event) => event.id === id).at(-1)?.status;
  return {
    queue,
    events,
    runs,
    add,
    statusOf,
    tick: (ms: number) => {
      clock += ms;
    },
  };
}

describe('JobQueue', () => {
  it('runs at most `concurrency` jobs and starts the waiting ones in arrival order', async () => {
    const { add, runs, statusOf } = setup();
    for (const id of ['a', 'b', 'c', 'd', 'e']) add(id);
    expect([...runs.keys()]).toEqual(['a', 'b']);
    expect(['c', 'd', 'e'].map(statusOf)).toEqual(['queued', 'queued', 'queued']);
    runs.get('b')!.end.resolve([]);
    await settle();
    expect([...runs.keys()]).toEqual(['a', 'b', 'c']);
    runs.get('a')!.end.reject(new Error('x'));
    await settle();
    expect([...runs.keys()]).toEqual(['a', 'b', 'c', 'd']);
  });

  it('sends added, started and finished events with the outputs', async () => {
    const { add, runs, events } = setup();
    add('a');
    runs.get('a')!.end.resolve(['/out/a.mp4']);
    await settle();
    expect(events).toEqual([
      { id: 'a', status: 'queued', progress: 0 },
      { id: 'a', status: 'running', progress: 0 },
      { id: 'a', status: 'done', progress: 1, outputs: ['/out/a.mp4'] },
    ]);
  });

  it.each([
    [0, 1],
    [3.5, 4],
    [2.5, 3],
    [12, 8],
    [-3, 1],
    [Number.NaN, 2],
  ])('setConcurrency(%j) gives %j', (count, expected) => {
    const { queue } = setup();
    queue.setConcurrency(count);
    expect(queue.concurrency).toBe(expected);
  });

  it('lowering the concurrency lets running jobs finish and then runs one at a time', async () => {
    const { queue, add, runs } = setup();
    queue.setConcurrency(4);
    for (const id of ['a', 'b', 'c', 'd', 'e', 'f']) add(id);
    expect(runs.size).toBe(4);
    queue.setConcurrency(1);
    runs.get('a')!.end.resolve([]);
    runs.get('b')!.end.resolve([]);
    runs.get('c')!.end.resolve([]);
    await settle();
    expect(runs.size).toBe(4);
    runs.get('d')!.end.resolve([]);
    await settle();
    expect([...runs.keys()]).toEqual(['a', 'b', 'c', 'd', 'e']);
  });

  it('throttles progress, always passing the first report and reports of 1', async () => {
    const { add, runs, events, tick } = setup();
    add('a');
    const { onProgress } = runs.get('a')!.context;
    onProgress(0.01, 'Passata 1 di 2');
    tick(100);
    onProgress(0.5);
    onProgress(1);
    tick(149);
    onProgress(0.6);
    tick(1);
    onProgress(0.7);
    const progress = events.filter((event) => event.status === 'running' && event.progress > 0);
    expect(progress.map((event) => event.progress)).toEqual([0.01, 1, 0.7]);
    expect(progress[0]).toEqual({ id: 'a', status: 'running', progress: 0.01, message: 'Passata 1 di 2', eta: undefined });
    // Message and eta are carried without a value, so they clear the earlier ones.
    expect('message' in progress[1] && progress[1].message === undefined).toBe(true);
  });

  it('estimates the time left from the elapsed time', () => {
    const { add, runs, events, tick } = setup();
    tick(5000);
    add('a');
    tick(10_000);
    runs.get('a')!.context.onProgress(0.25);
    expect(events.at(-1)!.eta).toBeCloseTo(30, 9);
  });

  it('ignores progress reported after the job ended', async () => {
    const { add, runs, events, statusOf, tick } = setup();
    add('a');
    const { context, end } = runs.get('a')!;
    end.resolve(['/x']);
    await settle();
    tick(1000);
    context.onProgress(0.5);
    context.onProgress(1);
    expect(statusOf('a')).toBe('done');
    expect(events.filter((event) => event.status === 'running')).toHaveLength(1);
  });

  it('cancelling a waiting job sends "canceled" at once and never runs it', async () => {
    const { queue, add, runs, statusOf } = setup();
    queue.setConcurrency(1);
    add('a');
    add('b');
    queue.cancel('b');
    expect(statusOf('b')).toBe('canceled');
    runs.get('a')!.end.resolve([]);
    await settle();
    expect(runs.has('b')).toBe(false);
  });

  it('cancelling a running job aborts it and sends "canceled" only when its run ends', async () => {
    const { queue, add, runs, statusOf } = setup();
    add('a');
    const { context, end } = runs.get('a')!;
    queue.cancel('a');
    expect(context.signal.aborted).toBe(true);
    expect(statusOf('a')).toBe('running');
    end.reject(new Error('ffmpeg killed'));
    await settle();
    expect(statusOf('a')).toBe('canceled');
  });

  it.each([
    ['a CancelError', new CancelError(), false, 'canceled'],
    ['any failure after an abort', new Error('x'), true, 'canceled'],
    ['a failure without abort', new Error('Conversion failed!'), false, 'error'],
  ])('a run ending with %s is %s', async (_, failure, abort, status) => {
    const { queue, add, runs, events } = setup();
    add('a');
    if (abort) queue.cancel('a');
    runs.get('a')!.end.reject(failure);
    await settle();
    expect(events.at(-1)!.status).toBe(status);
    if (status === 'error') expect(events.at(-1)!.error).toBe('Conversion failed!');
  });

  it('shows a job whose run resolves after an abort as done with its outputs', async () => {
    const { queue, add, runs, events } = setup();
    add('a');
    queue.cancel('a');
    runs.get('a')!.end.resolve(['/out.png']);
    await settle();
    expect(events.at(-1)).toEqual({ id: 'a', status: 'done', progress: 1, outputs: ['/out.png'] });
  });

  it('a run that throws at once fails its job and frees its place', async () => {
    const { queue, statusOf, events } = setup();
    queue.setConcurrency(1);
    queue.add({
      id: 'bad',
      run: () => {
        throw new Error('subito');
      },
    });
    queue.add({ id: 'next', run: async () => ['/ok'] });
    await settle();
    expect(statusOf('bad')).toBe('error');
    expect(events.find((event) => event.id === 'bad' && event.status === 'error')!.error).toBe('subito');
    expect(statusOf('next')).toBe('done');
  });

  it('cancelAll cancels the waiting jobs in order, then aborts the running ones', async () => {
    const { queue, add, runs, events } = setup();
    for (const id of ['a', 'b', 'c', 'd']) add(id);
    const before = events.length;
    queue.cancelAll();
    expect(events.slice(before)).toEqual([
      { id: 'c', status: 'canceled', progress: 0 },
      { id: 'd', status: 'canceled', progress: 0 },
    ]);
    expect(runs.get('a')!.context.signal.aborted).toBe(true);
    expect(runs.get('b')!.context.signal.aborted).toBe(true);
  });

  it('removed listeners hear nothing more', () => {
    const { queue } = setup();
    const heard: string[] = [];
    const stop = queue.onJob((event) => heard.push(event.id));
    queue.add({ id: 'a', run: () => new Promise(() => undefined) });
    stop();
    queue.add({ id: 'b', run: () => new Promise(() => undefined) });
    expect(heard).toEqual(['a', 'a']);
  });
});
