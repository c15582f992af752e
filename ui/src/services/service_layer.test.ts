import { describe, expect, it, vi } from 'vitest';
import { createSystemBridge } from '../bridge/system_bridge';
import { createJobQueue } from '../queue/job_queue';
import type { JobState } from '../queue/job_types';
import { FakeTransport, settle } from '../test/fake_transport';
import { builtinPresets } from './presets/builtin_presets';
import { defaultSettings } from './presets/conversion_settings';
import type { Capabilities } from './capabilities';
import { createDataFiles } from './data_files';
import { pendingEngines, type Engines } from './engines';
import { createServiceLayer } from './service_layer';

const caps: Capabilities = { ffmpegVersion: 'ffmpeg', hwEncoders: [], av1Encoder: null, platform: 'linux', ttsAvailable: true };

function setup(engines: Partial<Engines> = {}, loadCaps: () => Promise<Capabilities> = () => Promise.resolve(caps)) {
  const transport = new FakeTransport();
  const bridge = createSystemBridge(transport);
  const queue = createJobQueue(() => 0);
  const events: JobState[] = [];
  queue.onJob((event) => events.push(event));
  const services = createServiceLayer({
    bridge: () => bridge,
    dialogs: () => transport,
    queue,
    caps: loadCaps,
    engines: { ...pendingEngines, ...engines },
    dataFiles: createDataFiles(() => bridge),
  });
  return { transport, services, events, queue };
}

describe('dialogs', () => {
  it.each([
    [null, []],
    ['/a.mp4', ['/a.mp4']],
    [['/a.mp4', '/b.mp4'], ['/a.mp4', '/b.mp4']],
  ])('openFiles turns the answer %j into %j', async (answer, files) => {
    const { transport, services } = setup();
    transport.openAnswers.push(answer);
    const filters = [{ name: 'PNG', extensions: ['png'] }];
    expect(await services.openFiles(true, filters)).toEqual(files);
    expect(transport.openRequests).toEqual([{ multiple: true, directory: false, filters }]);
  });

  it('pickFolder asks for one folder and gives nothing when cancelled', async () => {
    const { transport, services } = setup();
    transport.openAnswers.push('/out', null);
    expect(await services.pickFolder()).toBe('/out');
    expect(await services.pickFolder()).toBeNull();
    expect(transport.openRequests[0]).toEqual({ directory: true, multiple: false });
  });
});

describe('files', () => {
  it('writeFile creates the folder part of the path first', async () => {
    const { transport, services } = setup();
    transport.on('fs_mkdirp', () => null).on('fs_write_bytes', () => null);
    await services.writeFile('/out/pages/p1.png', Uint8Array.from([1]));
    await services.writeFile('p2.png', Uint8Array.from([2]));
    expect(transport.calls.map((call) => [call.command, call.args?.path ?? call.headers?.['x-path']])).toEqual([
      ['fs_mkdirp', '/out/pages'],
      ['fs_write_bytes', '%2Fout%2Fpages%2Fp1.png'],
      ['fs_write_bytes', 'p2.png'],
    ]);
  });

  it('convertImageFile sends exactly the plain image job', async () => {
    const { transport, services } = setup();
    transport.on('image_process', () => null);
    await services.convertImageFile('/a.png', '/a.bmp', 'bmp', 90);
    expect(transport.calls[0].args).toEqual({
      job: { input: '/a.png', output: '/a.bmp', format: 'bmp', quality: 90, rotate: 0, flipH: false, flipV: false, stripMetadata: false },
    });
  });
});

describe('thumbnails', () => {
  it('give a JPEG data URL, or nothing on any failure', async () => {
    const good = setup({ makeThumbnail: async () => Uint8Array.from([0xff, 0xd8]) });
    good.transport.on('fs_size', () => 1).on('ffprobe', () => '{"streams":[]}');
    expect(await good.services.thumb('/v.mp4')).toBe('data:image/jpeg;base64,/9g=');

    const bad = setup();
    bad.transport.on('fs_size', () => 1).on('ffprobe', () => '{"streams":[]}');
    expect(await bad.services.thumb('/v.mp4')).toBeNull();
    expect(await bad.services.frame('/v.mp4', 1, 1280)).toBeNull();
  });
});

describe('queued work', () => {
  it('convert waits for the capabilities, then queues the conversion with them', async () => {
    let release!: (caps: Capabilities) => void;
    const pending = new Promise<Capabilities>((resolve) => (release = resolve));
    const convertFile = vi.fn(async () => ['/out.mp4']);
    const { services, events } = setup({ convertFile }, () => pending);
    const preset = builtinPresets[0];
    const settings = { ...defaultSettings };
    const queued = services.convert('item:1', '/in.mov', settings, preset);
    await settle();
    expect(events).toEqual([]);
    release(caps);
    await queued;
    await settle();
    expect(events.map((event) => event.status)).toEqual(['queued', 'running', 'done']);
    expect(convertFile).toHaveBeenCalledWith('/in.mov', settings, preset, caps, expect.anything());
  });

  it('convert fails with a clear error when the capabilities cannot be computed', async () => {
    const { services, events } = setup({}, () => Promise.reject(new Error('boom')));
    await expect(
      services.convert('item:1', '/in.mov', { ...defaultSettings }, builtinPresets[0]),
    ).rejects.toThrow('Impossibile rilevare le funzioni di FFmpeg: boom');
    expect(events).toEqual([]);
  });

  it('a tool whose engine is not built yet ends its job with an Italian error', async () => {
    const { services, events } = setup();
    await services.merge('merge:1', {});
    await settle();
    expect(events.at(-1)).toMatchObject({ id: 'merge:1', status: 'error' });
    expect(events.at(-1)!.error).toMatch(/non è ancora disponibile/);
  });
});
