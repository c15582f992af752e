import { beforeEach, describe, expect, it } from 'vitest';
import { deferred, FakeTransport, settle } from '../test/fake_transport';
import { CancelError } from './errors';
import { createSystemBridge, type SystemBridge } from './system_bridge';

let transport: FakeTransport;
let bridge: SystemBridge;

beforeEach(() => {
  transport = new FakeTransport();
  bridge = createSystemBridge(transport);
});

const JOB_ID = /^p[0-9a-z]+$/;

describe('commands and argument keys', () => {
  const job = { input: 'a.png', output: 'b.jpg', format: 'jpg', quality: 80, rotate: 0, flipH: false, flipV: false, stripMetadata: false };
  it.each<[string, (b: SystemBridge) => Promise<unknown>, string, Record<string, unknown> | undefined]>([
    ['exists', (b) => b.exists('/x'), 'fs_exists', { path: '/x' }],
    ['mkdirp', (b) => b.mkdirp('/x'), 'fs_mkdirp', { path: '/x' }],
    ['readText', (b) => b.readText('/x'), 'fs_read_text', { path: '/x' }],
    ['writeText', (b) => b.writeText('/x', 'hi'), 'fs_write_text', { path: '/x', text: 'hi' }],
    ['readDir', (b) => b.readDir('/x'), 'fs_read_dir', { path: '/x' }],
    ['remove', (b) => b.remove('/x'), 'fs_remove', { path: '/x' }],
    ['tempDir', (b) => b.tempDir('morfanto-'), 'fs_temp_dir', { prefix: 'morfanto-' }],
    ['fileSize', (b) => b.fileSize('/x'), 'fs_size', { path: '/x' }],
    ['dataDir', (b) => b.dataDir(), 'data_dir', undefined],
    ['ffprobe', (b) => b.ffprobe('/x'), 'ffprobe', { path: '/x' }],
    ['testEncoder', (b) => b.testEncoder('h264_nvenc'), 'test_encoder', { name: 'h264_nvenc' }],
    ['imageProcess', (b) => b.imageProcess(job), 'image_process', { job }],
    ['spectrum without index', (b) => b.spectrum('/a.flac'), 'spectrum', { path: '/a.flac', streamIndex: null }],
    ['spectrum with index', (b) => b.spectrum('/a.mkv', 2), 'spectrum', { path: '/a.mkv', streamIndex: 2 }],
    ['haldIdentity', (b) => b.haldIdentity('/h.png'), 'hald_identity', { path: '/h.png' }],
    ['haldRead', (b) => b.haldRead('/h.png'), 'hald_read', { path: '/h.png' }],
    ['ocr', (b) => b.ocr('/i.png', ['ita', 'eng']), 'ocr', { path: '/i.png', languages: ['ita', 'eng'] }],
    ['voices', (b) => b.voices(), 'voices', undefined],
    ['reveal', (b) => b.reveal('/x'), 'reveal', { path: '/x' }],
    ['open', (b) => b.open('/x'), 'open_path', { path: '/x' }],
  ])('%s calls %s', async (_, run, command, args) => {
    transport.on(command, () => null);
    await run(bridge);
    expect(transport.calls).toEqual([{ command, args }]);
  });

  it.each<[string, (b: SystemBridge) => Promise<unknown>, string, Record<string, unknown>]>([
    ['ffmpegText', (b) => b.ffmpegText(['-version']), 'ffmpeg_text', { args: ['-version'] }],
    ['ffmpegBytes', (b) => b.ffmpegBytes(['-i', 'x']), 'ffmpeg_bytes', { args: ['-i', 'x'] }],
    ['tts without voice', (b) => b.tts('ciao', undefined, 1, '/o.wav'), 'tts',
      { text: 'ciao', voice: null, rate: 1, output: '/o.wav' }],
    ['tts with voice', (b) => b.tts('ciao', 'it', 0.5, '/o.wav'), 'tts',
      { text: 'ciao', voice: 'it', rate: 0.5, output: '/o.wav' }],
  ])('%s runs %s under a fresh job id', async (_, run, command, args) => {
    transport.on(command, () => []);
    await run(bridge);
    const [call] = transport.calls;
    expect(call.command).toBe(command);
    const { id, ...rest } = call.args!;
    expect(id).toMatch(JOB_ID);
    expect(rest).toEqual(args);
  });

  it('gives every cancellable run its own id, even in the same millisecond', async () => {
    transport.on('ffmpeg_text', () => '');
    await Promise.all([bridge.ffmpegText([]), bridge.ffmpegText([]), bridge.ffmpegText([])]);
    const ids = transport.calls.map((call) => call.args!.id);
    expect(new Set(ids).size).toBe(3);
  });

  it('sends transcribe progress records to the handler as they are', async () => {
    const answer = deferred<unknown>();
    transport.on('transcribe', () => answer.promise);
    const seen: [number, string][] = [];
    const run = bridge.transcribe('/a.wav', 'base', 'it', (f, m) => seen.push([f, m]));
    await settle();
    const [call] = transport.calls;
    expect(call.args).toMatchObject({ path: '/a.wav', model: 'base', language: 'it' });
    transport.channelOf(call).send({ fraction: 0.25, message: 'Trascrizione' });
    answer.resolve([{ start: 0, end: 1, text: 'Ciao' }]);
    expect(await run).toEqual([{ start: 0, end: 1, text: 'Ciao' }]);
    expect(seen).toEqual([[0.25, 'Trascrizione']]);
  });
});

describe('byte results and bodies', () => {
  it('writeBytes sends the raw body and the path percent-encoded in x-path', async () => {
    transport.on('fs_write_bytes', () => null);
    const bytes = Uint8Array.from([0, 1, 2]);
    await bridge.writeBytes("/tmp/Città 100%/a'b(1).png", bytes);
    const [call] = transport.calls;
    expect(call.body).toBe(bytes);
    expect(call.headers).toEqual({ 'x-path': "%2Ftmp%2FCitt%C3%A0%20100%25%2Fa'b(1).png" });
  });

  it('hands on byte answers as byte arrays whatever their form', async () => {
    transport.on('fs_read_bytes', () => [1, 2, 3]);
    transport.on('image_thumb', () => Uint8Array.from([4]).buffer);
    expect(await bridge.readBytes('/x')).toEqual(Uint8Array.from([1, 2, 3]));
    expect(await bridge.imageThumb('/x', 640)).toEqual(Uint8Array.from([4]));
    expect(transport.callsOf('image_thumb')[0].args).toEqual({ path: '/x', width: 640 });
  });

  it('decodes the two Base64 images of a LUT preview', async () => {
    transport.on('lut_preview', () => ({ before: 'AQI=', after: '/w==' }));
    const preview = await bridge.lutPreview('/i.jpg', '/l.cube', 900);
    expect(preview).toEqual({ before: Uint8Array.from([1, 2]), after: Uint8Array.from([255]) });
    expect(transport.calls[0].args).toEqual({ image: '/i.jpg', cube: '/l.cube', width: 900 });
  });
});

describe('errors', () => {
  it.each([
    ['a text rejection', 'Percorso mancante', 'Percorso mancante'],
    ['an error', new Error('/x: No such file or directory (os error 2)'), '/x: No such file or directory (os error 2)'],
    ['another value', 42, '42'],
  ])('passes on %s unchanged', async (_, rejection, message) => {
    transport.on('fs_read_text', () => {
      throw rejection;
    });
    await expect(bridge.readText('/x')).rejects.toThrow(new Error(message));
  });

  it('fails writeBytes with the core text', async () => {
    transport.on('fs_write_bytes', () => {
      throw 'Dati mancanti';
    });
    await expect(bridge.writeBytes('/x', new Uint8Array())).rejects.toThrow('Dati mancanti');
  });
});

describe('ffmpeg progress', () => {
  async function runWith(options: Parameters<SystemBridge['ffmpeg']>[1], messages: unknown[], fail = false) {
    const answer = deferred<unknown>();
    transport.on('ffmpeg_run', () => answer.promise);
    const run = bridge.ffmpeg(['-i', 'x'], options);
    await settle();
    const channel = transport.channelOf(transport.calls[0]);
    for (const message of messages) channel.send(message);
    if (fail) answer.reject('Conversion failed!');
    else answer.resolve(null);
    await run.catch(() => undefined);
    return { run, channel };
  }

  it('reports fractions of the duration, never above 0.999, then 1', async () => {
    const seen: number[] = [];
    await runWith({ duration: 10, onProgress: (f) => seen.push(f) }, [2.5, null, 10, 12]);
    expect(seen).toEqual([0.25, 0.999, 0.999, 1]);
    const { id, args, onProgress } = transport.calls[0].args!;
    expect(id).toMatch(JOB_ID);
    expect(args).toEqual(['-i', 'x']);
    expect(onProgress).toBe(transport.channels[0].arg);
  });

  it('without a duration reports only 1 once it succeeds', async () => {
    const seen: number[] = [];
    await runWith({ onProgress: (f) => seen.push(f) }, [2.5, 5]);
    expect(seen).toEqual([1]);
  });

  it('reports nothing further after a failure and closes the channel', async () => {
    const seen: number[] = [];
    const { run, channel } = await runWith({ duration: 10, onProgress: (f) => seen.push(f) }, [5], true);
    await expect(run).rejects.toThrow('Conversion failed!');
    expect(seen).toEqual([0.5]);
    expect(channel.closed).toBe(true);
  });
});

describe('cancellation', () => {
  it('an aborted signal fails at once and sends nothing', async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(bridge.ffmpegText(['-version'], controller.signal)).rejects.toBeInstanceOf(CancelError);
    expect(transport.calls).toEqual([]);
  });

  it('an abort while running sends kill_process once with the run id and fails with CancelError', async () => {
    const answer = deferred<unknown>();
    transport.on('ffmpeg_run', () => answer.promise);
    transport.on('kill_process', () => {
      throw 'kill failed';
    });
    const controller = new AbortController();
    const run = bridge.ffmpeg(['-i', 'x'], { signal: controller.signal });
    await settle();
    controller.abort();
    controller.abort();
    answer.reject('Annullato');
    const failure = await run.catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(CancelError);
    expect((failure as Error).message).toBe('Annullato');
    const runId = transport.callsOf('ffmpeg_run')[0].args!.id;
    expect(transport.callsOf('kill_process').map((call) => call.args)).toEqual([{ id: runId }]);
  });

  it('a run that succeeds after its abort still hands on its result', async () => {
    const answer = deferred<unknown>();
    transport.on('ffmpeg_text', () => answer.promise);
    transport.on('kill_process', () => null);
    const controller = new AbortController();
    const run = bridge.ffmpegText(['-version'], controller.signal);
    await settle();
    controller.abort();
    answer.resolve('ffmpeg version 5.1');
    expect(await run).toBe('ffmpeg version 5.1');
  });

  it('a failure without an abort keeps its own text', async () => {
    transport.on('ffmpeg_text', () => {
      throw 'Impossibile avviare ffmpeg';
    });
    const failure = await bridge.ffmpegText([], new AbortController().signal).catch((e: unknown) => e);
    expect(failure).not.toBeInstanceOf(CancelError);
    expect((failure as Error).message).toBe('Impossibile avviare ffmpeg');
  });

  it('an abort after the run ended sends no kill', async () => {
    transport.on('ffmpeg_text', () => 'ok');
    const controller = new AbortController();
    await bridge.ffmpegText([], controller.signal);
    controller.abort();
    await settle();
    expect(transport.callsOf('kill_process')).toEqual([]);
  });
});
