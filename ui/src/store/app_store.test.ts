import { describe, expect, it, vi } from 'vitest';
import { CancelError } from '../bridge/errors';
import type { RunContext } from '../queue/job_types';
import { createHarness, PRESETS_PATH, SETTINGS_PATH, testCaps } from '../test/app_harness';
import { deferred, settle } from '../test/fake_transport';
import type { ConversionSettings } from '../services/presets/conversion_settings';

const SIX_DEFAULTS = {
  outputDir: null,
  concurrency: 2,
  autoStart: false,
  favorites: ['mp4-h264', 'mp4-hevc', 'mp3', 'img-jpg', 'gif', 'm4a-aac'],
  newPreset: 'auto',
  lutSample: null,
};

/** A conversion engine whose runs the test ends. */
function controlledConversions() {
  const runs: { path: string; settings: ConversionSettings; context: RunContext; end: ReturnType<typeof deferred<string[]>> }[] = [];
  const convertFile = vi.fn((path: string, settings: ConversionSettings, _preset: unknown, _caps: unknown, context: RunContext) => {
    const end = deferred<string[]>();
    runs.push({ path, settings, context, end });
    return end.promise;
  });
  return { runs, convertFile };
}

describe('start', () => {
  it('reads a settings file with one key, fills in the rest and rewrites all six in order', async () => {
    const { store, disk, queue } = createHarness({ files: { [SETTINGS_PATH]: '{"concurrency": 4}' } });
    await store.start();
    expect(store.getState().concurrency).toBe(4);
    expect(queue.concurrency).toBe(4);
    await settle();
    expect(disk.get(SETTINGS_PATH)).toBe(JSON.stringify({ ...SIX_DEFAULTS, concurrency: 4 }, null, 2));
    expect(Object.keys(JSON.parse(disk.get(SETTINGS_PATH)!))).toEqual([
      'outputDir', 'concurrency', 'autoStart', 'favorites', 'newPreset', 'lutSample',
    ]);
  });

  it.each([
    ['missing', undefined],
    ['not JSON', '{"concurrency": 4'],
    ['a list', '[1, 2]'],
  ])('with a %s settings file keeps the initial values and writes nothing', async (_, content) => {
    const files = content === undefined ? {} : { [SETTINGS_PATH]: content };
    const { store, transport } = createHarness({ files });
    await store.start();
    await settle();
    expect(store.getState()).toMatchObject(SIX_DEFAULTS);
    expect(transport.callsOf('fs_write_text')).toEqual([]);
  });

  it('takes only known settings with the right types from a damaged file', async () => {
    const content = JSON.stringify({
      view: 'settings',
      items: 5,
      presets: [],
      caps: { ffmpegVersion: 'fake' },
      concurrency: 'tre',
      autoStart: 'yes',
      favorites: ['mp3', 7],
      newPreset: 'flac',
      outputDir: '/out',
    });
    const { store } = createHarness({ files: { [SETTINGS_PATH]: content } });
    await store.start();
    const state = store.getState();
    expect(state).toMatchObject({ ...SIX_DEFAULTS, newPreset: 'flac', outputDir: '/out', view: 'convert', items: [] });
    expect(state.presets).toHaveLength(30);
    expect(state.caps).toEqual(testCaps);
  });

  it.each([
    [0, 1],
    [3.5, 4],
    [12, 8],
    [-1, 1],
  ])('holds a saved concurrency of %j to the whole number %j', async (saved, expected) => {
    const { store, queue } = createHarness({ files: { [SETTINGS_PATH]: JSON.stringify({ concurrency: saved }) } });
    await store.start();
    expect(store.getState().concurrency).toBe(expected);
    expect(queue.concurrency).toBe(expected);
  });

  it('reads the user presets, dropping entries that are not presets', async () => {
    const good = { preset: { id: 'user-1', name: 'Mio', group: 'Personalizzati', kind: 'audio', ext: 'mp3', builtin: false }, settings: { audioBitrate: 96 } };
    const content = JSON.stringify([good, { preset: 'x' }, 3, { preset: { id: 'user-2' }, settings: {} }]);
    const { store } = createHarness({ files: { [PRESETS_PATH]: content } });
    await store.start();
    expect(store.getState().userPresets).toEqual([good]);
    expect(store.allPresets().at(-1)!.id).toBe('user-1');
  });

  it('leaves the capabilities unknown when they cannot be computed, and conversions fail with a clear error', async () => {
    const { store } = createHarness({ caps: () => Promise.reject(new Error('test rotto')) });
    await store.start();
    expect(store.getState().caps).toBeNull();
    const [item] = await store.addFiles(['/v/a.mp4']);
    store.startItem(item.id);
    await settle();
    const job = store.getState().items[0].job!;
    expect(job.status).toBe('error');
    expect(job.error).toBe('Impossibile rilevare le funzioni di FFmpeg: test rotto');
  });
});

describe('settings persistence', () => {
  it('saves on every change of a settings key, also to the same value, and not for other keys', async () => {
    const { store, transport } = createHarness();
    store.setState({ view: 'settings' });
    await settle();
    expect(transport.callsOf('fs_write_text')).toHaveLength(0);
    store.setState({ concurrency: 2 });
    await settle();
    expect(transport.callsOf('fs_write_text')).toHaveLength(1);
  });

  it('ends with the values of the last change even when an earlier write is slow', async () => {
    const { store, transport, disk } = createHarness();
    const slow = deferred<unknown>();
    let writes = 0;
    transport.on('fs_write_text', async (args) => {
      writes += 1;
      if (writes === 1) await slow.promise;
      disk.set(args.path as string, args.text as string);
      return null;
    });
    store.setState({ concurrency: 3 });
    store.setState({ concurrency: 5 });
    await settle();
    slow.resolve(null);
    await vi.waitFor(() => expect(writes).toBe(2));
    await settle();
    expect(JSON.parse(disk.get(SETTINGS_PATH)!).concurrency).toBe(5);
  });

  it('keeps the new values when the write fails', async () => {
    const { store, transport } = createHarness();
    transport.on('fs_write_text', () => {
      throw 'Permission denied (os error 13)';
    });
    store.setState({ autoStart: true });
    await settle();
    expect(store.getState().autoStart).toBe(true);
  });
});

describe('adding files', () => {
  it.each([
    ['/a/song.wav', 'mp3'],
    ['/i/photo.png', 'img-jpg'],
    ['/d/doc.pdf', 'mp4-h264'],
    ['/s/subs.srt', 'mp4-h264'],
    ['/x/file.xyz', 'mp4-h264'],
  ])('gives %s the preset %s while the choice is automatic', async (path, presetId) => {
    const { store } = createHarness();
    const [item] = await store.addFiles([path]);
    expect(item.settings.presetId).toBe(presetId);
  });

  it('adds a path only once', async () => {
    const { store, services } = createHarness();
    const convert = vi.spyOn(services, 'convert');
    await store.addFiles(['/v/a.mp4', '/v/a.mp4']);
    store.setState({ autoStart: true });
    expect(await store.addFiles(['/v/a.mp4'])).toEqual([]);
    expect(store.getState().items.map((item) => item.path)).toEqual(['/v/a.mp4']);
    expect(convert).not.toHaveBeenCalled();
  });

  it('shows the items at once and gives them their media information after the probe', async () => {
    const { store, transport } = createHarness();
    const probe = deferred<unknown>();
    transport.on('ffprobe', () => probe.promise);
    const adding = store.addFiles(['/v/a.mkv']);
    await settle();
    expect(store.getState().items).toHaveLength(1);
    expect(store.getState().items[0].info).toBeUndefined();
    probe.resolve(JSON.stringify({ streams: [{ index: 0, codec_type: 'video' }], format: { duration: '4' } }));
    await adding;
    expect(store.getState().items[0].info).toMatchObject({ kind: 'video', duration: 4 });
  });

  it('moves an MP4 holding only audio from the default video preset to the default audio preset', async () => {
    const path = '/v/voice.mp4';
    const { store } = createHarness({ probes: { [path]: [{ index: 0, codec_type: 'audio' }] } });
    const adding = store.addFiles([path]);
    expect(store.getState().items[0].settings.presetId).toBe('mp4-h264');
    await adding;
    expect(store.getState().items[0].settings.presetId).toBe('mp3');
  });

  it('keeps a chosen default preset whatever the probe finds', async () => {
    const path = '/v/voice.mp4';
    const { store } = createHarness({ probes: { [path]: [{ index: 0, codec_type: 'audio' }] } });
    store.setState({ newPreset: 'flac' });
    await store.addFiles([path]);
    expect(store.getState().items[0].settings.presetId).toBe('flac');
  });

  it('asks thumbnails for videos and images only, and stores the answer also when it is nothing', async () => {
    const makeThumbnail = vi.fn(async (info: { path: string }) => {
      if (info.path.endsWith('.png')) throw new Error('no');
      return Uint8Array.from([1]);
    });
    const { store } = createHarness({ engines: { makeThumbnail } });
    await store.addFiles(['/v/a.mp4', '/a/b.mp3', '/i/c.png']);
    await vi.waitFor(() => expect(makeThumbnail).toHaveBeenCalledTimes(2));
    await settle();
    const [video, audio, image] = store.getState().items;
    expect(video.thumb).toBe('data:image/jpeg;base64,AQ==');
    expect('thumb' in audio).toBe(false);
    expect(image.thumb).toBeNull();
  });

  it('starts new files with the tile preset even with automatic start off', async () => {
    const { runs, convertFile } = controlledConversions();
    const { store } = createHarness({ engines: { convertFile } });
    await store.addFiles(['/v/a.mov', '/v/b.mov'], 'mp4-hevc');
    await vi.waitFor(() => expect(runs).toHaveLength(2));
    expect(runs.map((run) => [run.path, run.settings.presetId])).toEqual([
      ['/v/a.mov', 'mp4-hevc'],
      ['/v/b.mov', 'mp4-hevc'],
    ]);
  });

  it('starts new files at once when automatic start is on', async () => {
    const { runs, convertFile } = controlledConversions();
    const { store } = createHarness({ engines: { convertFile } });
    store.setState({ autoStart: true });
    await store.addFiles(['/v/a.mov']);
    await vi.waitFor(() => expect(runs).toHaveLength(1));
  });
});

describe('conversion jobs', () => {
  it('follows the queue events into the item', async () => {
    const { runs, convertFile } = controlledConversions();
    const { store } = createHarness({ engines: { convertFile } });
    await store.start();
    const [item] = await store.addFiles(['/v/a.mov']);
    store.startItem(item.id);
    const jobId = store.getState().items[0].job!.id;
    expect(jobId.startsWith(item.id + ':')).toBe(true);
    expect(store.getState().items[0].job).toEqual({ id: jobId, status: 'queued', progress: 0 });
    await vi.waitFor(() => expect(runs).toHaveLength(1));
    runs[0].context.onProgress(0.5, 'Passata 1 di 2');
    expect(store.getState().items[0].job).toMatchObject({ status: 'running', progress: 0.5, message: 'Passata 1 di 2' });
    runs[0].end.resolve(['/v/a.mp4']);
    await settle();
    expect(store.getState().items[0].job).toMatchObject({ status: 'done', progress: 1, outputs: ['/v/a.mp4'] });
  });

  it('startAll restarts failed and cancelled items and leaves done, queued and running ones alone', async () => {
    const { store, services } = createHarness();
    await store.addFiles(['/v/1.mov', '/v/2.mov', '/v/3.mov', '/v/4.mov', '/v/5.mov', '/v/6.mov']);
    const statuses = ['error', 'canceled', 'done', 'queued', 'running'] as const;
    store.setState((state) => ({
      items: state.items.map((item, at) =>
        at < statuses.length ? { ...item, job: { id: `${item.id}:old`, status: statuses[at], progress: 0 } } : item,
      ),
    }));
    const convert = vi.spyOn(services, 'convert').mockResolvedValue();
    store.startAll();
    const started = convert.mock.calls.map((call) => call[1]);
    expect(started).toEqual(['/v/1.mov', '/v/2.mov', '/v/6.mov']);
  });

  it('does not start an item whose preset no longer exists', async () => {
    const { store, services } = createHarness();
    const [item] = await store.addFiles(['/v/a.mov']);
    store.patchItems([item.id], { presetId: 'user-gone' });
    const convert = vi.spyOn(services, 'convert');
    store.startItem(item.id);
    expect(convert).not.toHaveBeenCalled();
    expect(store.getState().items[0].job).toBeUndefined();
  });

  it('removing a running item cancels its job, whose later events change nothing', async () => {
    const { runs, convertFile } = controlledConversions();
    const { store } = createHarness({ engines: { convertFile } });
    await store.start();
    const [item] = await store.addFiles(['/v/a.mov']);
    store.setState({ selected: [item.id] });
    store.startItem(item.id);
    await vi.waitFor(() => expect(runs).toHaveLength(1));
    store.removeItems([item.id]);
    expect(runs[0].context.signal.aborted).toBe(true);
    runs[0].end.reject(new CancelError());
    await settle();
    expect(store.getState().items).toEqual([]);
    expect(store.getState().selected).toEqual([]);
  });
});

describe('updateJob', () => {
  it('replaces carried keys, clears keys carried without a value and keeps the others', async () => {
    const { store } = createHarness();
    const [item] = await store.addFiles(['/v/a.mov']);
    store.setState((state) => ({
      items: state.items.map((it) => ({ ...it, job: { id: 'j', status: 'running', progress: 0.2, message: 'Passata 1 di 2', eta: 30 } })),
    }));
    store.updateJob({ id: 'j', status: 'running', progress: 0.4, message: undefined });
    expect(store.getState().items[0].job).toEqual({ id: 'j', status: 'running', progress: 0.4, message: undefined, eta: 30 });
    const before = store.getState();
    store.updateJob({ id: 'other', status: 'done', progress: 1 });
    expect(store.getState()).toBe(before);
    expect(item.id).toBeTruthy();
  });
});

describe('presets of items', () => {
  it('changing the preset resets the settings but keeps trim, crop, metadata, folder and LUT', async () => {
    const { store } = createHarness();
    const [item] = await store.addFiles(['/a/song.flac']);
    const kept = { trimStart: 1, trimEnd: 9, crop: { x: 0, y: 0, w: 2, h: 2 }, metadata: { title: 'T' }, outputDir: '/out', lutFile: '/l.cube' };
    store.patchItems([item.id], { ...kept, volume: 2 });
    store.changePreset([item.id], 'opus');
    expect(store.getState().items[0].settings).toMatchObject({ ...kept, presetId: 'opus', audioBitrate: 128, volume: 1 });
    store.changePreset([item.id], 'mp3');
    expect(store.getState().items[0].settings).toMatchObject({ ...kept, presetId: 'mp3', audioBitrate: 192 });
  });

  it('patches are deep copies', async () => {
    const { store } = createHarness();
    const [a, b] = await store.addFiles(['/a/1.flac', '/a/2.flac']);
    const metadata = { title: 'X' };
    store.patchItems([a.id, b.id], { metadata });
    metadata.title = 'Y';
    const [first, second] = store.getState().items;
    expect(first.settings.metadata).toEqual({ title: 'X' });
    expect(first.settings.metadata).not.toBe(second.settings.metadata);
  });
});

describe('user presets', () => {
  it('a saved preset carries its settings to new files but never the file-specific ones', async () => {
    const { store, disk } = createHarness();
    store.setState({ newPreset: 'opus' });
    const [item] = await store.addFiles(['/a/song.flac']);
    store.patchItems([item.id], { audioBitrate: 96, trimStart: 3, outputDir: '/out', metadata: { title: 'T' }, subtitleFile: '/s.srt', crop: { x: 0, y: 0, w: 2, h: 2 } });
    const id = await store.saveUserPreset('  Voce  ', store.getState().items[0].settings);
    expect(id).toMatch(/^user-/);
    const saved = JSON.parse(disk.get(PRESETS_PATH)!);
    expect(saved).toHaveLength(1);
    expect(saved[0].preset).toMatchObject({ id, name: 'Voce', group: 'Personalizzati', builtin: false, kind: 'audio', acodec: 'opus', defaults: { audioBitrate: 128 } });
    for (const key of ['outputDir', 'crop', 'trimStart', 'trimEnd', 'subtitleFile', 'metadata']) {
      expect(saved[0].settings).not.toHaveProperty(key);
    }
    expect(saved[0].settings.presetId).toBe(id);
    store.setState({ newPreset: id! });
    const [fresh] = await store.addFiles(['/a/other.flac']);
    expect(fresh.settings).toMatchObject({ presetId: id, audioBitrate: 96, trimStart: null, outputDir: null });
  });

  it('a preset saved from another user preset copies its fields under a new id', async () => {
    const { store } = createHarness();
    const [item] = await store.addFiles(['/a/song.flac']);
    const first = await store.saveUserPreset('Uno', store.getState().items[0].settings);
    store.changePreset([item.id], first!);
    const second = await store.saveUserPreset('Due', store.getState().items[0].settings);
    const [one, two] = store.getState().userPresets.map((entry) => entry.preset);
    expect(second).not.toBe(first);
    expect(two).toEqual({ ...one, id: second, name: 'Due' });
  });

  it('saving from an unknown preset does nothing; deleting writes the shorter list', async () => {
    const { store, disk } = createHarness();
    const [item] = await store.addFiles(['/a/song.flac']);
    expect(await store.saveUserPreset('X', { ...item.settings, presetId: 'nope' })).toBeUndefined();
    expect(disk.has(PRESETS_PATH)).toBe(false);
    const id = await store.saveUserPreset('X', item.settings);
    await store.deleteUserPreset(id!);
    expect(store.getState().userPresets).toEqual([]);
    expect(disk.get(PRESETS_PATH)).toBe('[]');
  });

  it('writes back the entries of the file that are not presets, on saving and on deleting', async () => {
    const good = { preset: { id: 'user-1', name: 'Mio', group: 'Personalizzati', kind: 'audio', ext: 'mp3', builtin: false }, settings: { audioBitrate: 96 } };
    const odd = [{ preset: 'x' }, 3, { preset: { id: 'user-2' }, settings: {} }];
    const { store, disk } = createHarness({ files: { [PRESETS_PATH]: JSON.stringify([odd[0], good, ...odd.slice(1)]) } });
    await store.start();
    expect(store.getState().userPresets).toEqual([good]);
    const [item] = await store.addFiles(['/a/song.flac']);
    const id = await store.saveUserPreset('Nuovo', item.settings);
    const saved = () => JSON.parse(disk.get(PRESETS_PATH)!) as { preset: { id: string } }[];
    expect(saved().slice(0, 2).map((entry) => entry.preset.id)).toEqual(['user-1', id]);
    expect(saved().slice(2)).toEqual(odd);
    await store.deleteUserPreset('user-1');
    await store.deleteUserPreset(id!);
    expect(saved()).toEqual(odd);
    expect(store.getState().userPresets).toEqual([]);
  });

  it('a failed write of the presets file fails the action but the store keeps the list', async () => {
    const { store, transport } = createHarness();
    transport.on('fs_write_text', () => {
      throw '/x: Read-only file system (os error 30)';
    });
    const [item] = await store.addFiles(['/a/song.flac']);
    await expect(store.saveUserPreset('X', item.settings)).rejects.toThrow('Read-only file system');
    expect(store.getState().userPresets).toHaveLength(1);
  });
});

describe('tool jobs', () => {
  it('a queued tool job follows the queue and a failed submission shows as an error', async () => {
    const { store, services } = createHarness({ engines: { merge: async () => ['/out/merged.mp4'] } });
    await store.start();
    const id = store.queueToolJob('merge', 'Unione di 2 file', (jobId) => services.merge(jobId, {}));
    expect(id).toMatch(/^merge:/);
    expect(store.getState().toolJobs[0]).toMatchObject({ id, type: 'merge', label: 'Unione di 2 file', job: { id } });
    await settle();
    expect(store.getState().toolJobs[0].job).toMatchObject({ status: 'done', outputs: ['/out/merged.mp4'] });

    const failed = store.queueToolJob('split', 'Divisione', () => Promise.reject(new Error('Nessun file')));
    await settle();
    expect(store.getState().toolJobs[0]).toMatchObject({ id: failed, job: { status: 'error', progress: 0, error: 'Nessun file' } });
  });

  it('a job labelled by its output shows the name it wrote once done, and keeps the chosen one otherwise', async () => {
    const written = { merge: ['/out/a (1).mp4'], slideshow: ['/out/b.mp4', '/out/c.mp4'] };
    const { store, services } = createHarness({
      engines: {
        merge: async () => written.merge,
        slideshow: async () => written.slideshow,
        tts: async () => {
          throw new Error('Voce mancante');
        },
      },
    });
    await store.start();
    const renamed = store.queueToolJob('merge', 'a.mp4', (id) => services.merge(id, {}), { labelIsOutput: true });
    const many = store.queueToolJob('slideshow', 'b.mp4', (id) => services.slideshow(id, {}), { labelIsOutput: true });
    const failed = store.queueToolJob('tts', 'd.wav', (id) => services.tts(id, {}), { labelIsOutput: true });
    expect(store.getState().toolJobs.find((entry) => entry.id === renamed)?.label).toBe('a.mp4');
    await settle();
    const labels = Object.fromEntries(store.getState().toolJobs.map((entry) => [entry.id, [entry.job.status, entry.label]]));
    expect(labels).toEqual({ [renamed]: ['done', 'a (1).mp4'], [many]: ['done', 'b.mp4'], [failed]: ['error', 'd.wav'] });
  });

  it('runToolJob reports progress, ends done or error, and ignores reports after the end', async () => {
    const { store } = createHarness();
    let report!: (fraction: number, message?: string) => void;
    const end = deferred<string[]>();
    const id = store.runToolJob('pdf', 'doc.pdf', (r) => {
      report = r;
      return end.promise;
    });
    report(0.5, 'Pagina 1 di 2');
    expect(store.getState().toolJobs[0].job).toMatchObject({ id, status: 'running', progress: 0.5, message: 'Pagina 1 di 2' });
    end.resolve(['/out/p1.png', '/out/p2.png']);
    await settle();
    report(0.9);
    expect(store.getState().toolJobs[0].job).toMatchObject({ status: 'done', progress: 1, outputs: ['/out/p1.png', '/out/p2.png'] });

    store.runToolJob('pdf', 'rotto.pdf', () => Promise.reject(new Error('PDF non valido')));
    await settle();
    expect(store.getState().toolJobs[0].job).toMatchObject({ status: 'error', error: 'PDF non valido' });
  });
});
