import { describe, expect, it } from 'vitest';
import { createHarness } from '../test/app_harness';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** An analysis engine whose runs the test ends one by one. */
function controlledAnalyses() {
  const runs = new Map<string, { resolve(value: unknown): void; reject(reason: unknown): void }>();
  const started: string[] = [];
  const analyze = (path: string) =>
    new Promise<unknown>((resolve, reject) => {
      started.push(path);
      runs.set(path, { resolve, reject });
    });
  return { analyze, started, runs };
}

function setup() {
  const engine = controlledAnalyses();
  const harness = createHarness({ engines: { analyze: engine.analyze } });
  return { ...engine, ...harness };
}

describe('analyses in the store', () => {
  it('puts new cards first in path order, collapses older ones, switches view only when asked', async () => {
    const { store } = setup();
    await store.analyzeFiles(['/a.flac'], false);
    expect(store.getState().view).toBe('convert');
    await store.analyzeFiles(['/b.flac', '/c.mp3', '/d.wav']);
    const cards = store.getState().analyses;
    expect(store.getState().view).toBe('analyze');
    expect(cards.map((card) => [card.path, card.status, card.collapsed ?? false])).toEqual([
      ['/b.flac', 'loading', false],
      ['/c.mp3', 'loading', false],
      ['/d.wav', 'loading', false],
      ['/a.flac', 'loading', true],
    ]);
    expect(new Set(cards.map((card) => card.id)).size).toBe(4);
  });

  it('runs as many analyses at once as the concurrency setting; the rest wait and start in order', async () => {
    const { store, started, runs } = setup();
    store.setState({ concurrency: 2 });
    await store.analyzeFiles(['/1.flac', '/2.flac', '/3.flac', '/4.flac']);
    await settle();
    expect(started).toEqual(['/1.flac', '/2.flac']);
    const waiting = () => store.getState().analyses.map((card) => card.waiting ?? false);
    expect(waiting()).toEqual([false, false, true, true]);

    runs.get('/2.flac')!.reject(new Error('Il file non contiene audio'));
    await settle();
    expect(started).toEqual(['/1.flac', '/2.flac', '/3.flac']);
    runs.get('/1.flac')!.resolve({ name: '1.flac' });
    await settle();
    expect(started).toEqual(['/1.flac', '/2.flac', '/3.flac', '/4.flac']);
    const [first, second, third] = store.getState().analyses;
    expect(first).toMatchObject({ status: 'done', data: { name: '1.flac' } });
    expect(first.waiting).toBeUndefined();
    expect(second).toMatchObject({ status: 'error', error: 'Il file non contiene audio' });
    expect(third).toMatchObject({ status: 'loading', waiting: false });
  });

  it('does not bring back a card removed while its analysis ran', async () => {
    const { store, runs } = setup();
    await store.analyzeFiles(['/x.flac', '/y.flac']);
    await settle();
    const [x] = store.getState().analyses;
    store.removeAnalysis(x.id);
    runs.get('/x.flac')!.resolve({ name: 'x.flac' });
    runs.get('/y.flac')!.resolve({ name: 'y.flac' });
    await settle();
    expect(store.getState().analyses.map((card) => [card.path, card.status])).toEqual([['/y.flac', 'done']]);
  });

  it('never analyses a card removed or cleared while it waited for its turn', async () => {
    const { store, started, runs } = setup();
    store.setState({ concurrency: 1 });
    await store.analyzeFiles(['/1.flac', '/2.flac', '/3.flac', '/4.flac']);
    await settle();
    const second = store.getState().analyses[1];
    store.removeAnalysis(second.id);
    runs.get('/1.flac')!.resolve({ name: '1.flac' });
    await settle();
    // The removed card's turn went straight to the next one.
    expect(started).toEqual(['/1.flac', '/3.flac']);
    expect(store.getState().analyses.map((card) => [card.path, card.status, card.waiting])).toEqual([
      ['/1.flac', 'done', undefined],
      ['/3.flac', 'loading', false],
      ['/4.flac', 'loading', true],
    ]);

    store.clearAnalyses();
    runs.get('/3.flac')!.resolve({ name: '3.flac' });
    await settle();
    expect(started).toEqual(['/1.flac', '/3.flac']);
    expect(store.getState().analyses).toEqual([]);
  });

  it('flips, sets and sets on all cards the collapsed flag, and clears the list', async () => {
    const { store } = setup();
    await store.analyzeFiles(['/p.flac', '/q.flac']);
    const [p, q] = store.getState().analyses;
    const flags = () => store.getState().analyses.map((card) => card.collapsed ?? false);
    store.toggleAnalysis(p.id);
    expect(flags()).toEqual([true, false]);
    store.toggleAnalysis(p.id);
    store.toggleAnalysis(q.id, true);
    expect(flags()).toEqual([false, true]);
    store.collapseAllAnalyses(true);
    expect(flags()).toEqual([true, true]);
    store.collapseAllAnalyses(false);
    expect(flags()).toEqual([false, false]);
    store.clearAnalyses();
    expect(store.getState().analyses).toEqual([]);
  });
});
