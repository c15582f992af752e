// The transcription engine over a fake core: progress, the language code, the files in the order
// of the formats with free names, and what stays on disk after a failure or a cancellation.
import { describe, expect, it } from 'vitest';
import { isCancelError } from '../../bridge/errors';
import { deferred } from '../../test/fake_transport';
import { fakeDiskCore, recordingContext } from '../../test/fake_disk_core';
import { transcribeFile, type TranscribeOptions } from './transcribe_file';

const SEGMENTS = [
  { start: 0.5, end: 2, text: ' Buongiorno ' },
  { start: 2, end: 4.25, text: 'a tutti' },
];

function core(files: Record<string, string> = {}) {
  const fake = fakeDiskCore({ '/voce': '', '/voce/intervista.mp3': 'audio', ...files });
  fake.transport.on('transcribe', (args, call) => {
    const channel = fake.transport.channelOf(call);
    channel.send({ fraction: 0.3, message: 'Scarico il modello small: 60%' });
    channel.send({ fraction: 1, message: 'Trascrizione 100%' });
    return SEGMENTS;
  });
  return fake;
}

const options = (patch: Partial<TranscribeOptions> = {}): TranscribeOptions => ({
  file: '/voce/intervista.mp3',
  model: 'small',
  language: 'italian',
  formats: ['srt', 'txt'],
  outputDir: null,
  ...patch,
});

describe('transcribeFile', () => {
  it('reports the core\'s messages capped below 1 and writes each format beside the file', async () => {
    const { bridge, transport, disk } = core();
    const { context, reports } = recordingContext();
    const written = await transcribeFile(bridge, options(), context);
    expect(transport.callsOf('transcribe')[0].args).toMatchObject({
      path: '/voce/intervista.mp3',
      model: 'small',
      language: 'it',
    });
    expect(reports).toEqual([
      [0, 'Preparo il modello…'],
      [0.3, 'Scarico il modello small: 60%'],
      [0.99, 'Trascrizione 100%'],
    ]);
    expect(written).toEqual(['/voce/intervista.srt', '/voce/intervista.txt']);
    expect(disk.get('/voce/intervista.txt')).toBe('Buongiorno a tutti\n');
    expect(disk.get('/voce/intervista.srt')).toMatch(/^1\n00:00:00,500 --> 00:00:02,000\nBuongiorno\n\n2\n/);
  });

  it.each([
    ['auto', 'auto'],
    ['portuguese', 'pt'],
    ['ja', 'ja'],
  ])('language %s is sent as %s', async (key, code) => {
    const { bridge, transport } = core();
    await transcribeFile(bridge, options({ language: key, formats: ['txt'] }), recordingContext().context);
    expect(transport.callsOf('transcribe')[0].args?.language).toBe(code);
  });

  it('writes in the order of the formats into the chosen folder, numbering taken names', async () => {
    const { bridge, disk } = core({ '/out': '', '/out/intervista.srt': 'vecchio' });
    const written = await transcribeFile(
      bridge,
      options({ formats: ['txt', 'srt', 'vtt'], outputDir: '/out' }),
      recordingContext().context,
    );
    expect(written).toEqual(['/out/intervista.txt', '/out/intervista (1).srt', '/out/intervista.vtt']);
    expect(disk.get('/out/intervista.srt')).toBe('vecchio');
    expect(disk.get('/out/intervista.vtt')).toMatch(/^WEBVTT\n\n00:00:00.500 --> /);
  });

  it('creates a missing destination folder', async () => {
    const { bridge, disk } = core();
    await transcribeFile(bridge, options({ outputDir: '/nuova/cartella', formats: ['txt'] }), recordingContext().context);
    expect(disk.has('/nuova/cartella')).toBe(true);
    expect(disk.has('/nuova/cartella/intervista.txt')).toBe(true);
  });

  it('a failed transcription writes nothing and passes the core\'s text on', async () => {
    const { bridge, transport, disk } = core();
    transport.on('transcribe', () => {
      throw 'Impossibile scaricare il modello: HTTP 404';
    });
    const before = [...disk.keys()];
    await expect(transcribeFile(bridge, options(), recordingContext().context)).rejects.toThrow(
      'Impossibile scaricare il modello: HTTP 404',
    );
    expect([...disk.keys()]).toEqual(before);
  });

  it('a write that fails keeps the formats already written and removes the one cut short', async () => {
    const { bridge, disk, failWrites } = core();
    failWrites.add('/voce/intervista.txt');
    await expect(transcribeFile(bridge, options(), recordingContext().context)).rejects.toThrow(
      'No space left on device',
    );
    expect(disk.get('/voce/intervista.srt')).toMatch(/^1\n00:00:00,500 --> 00:00:02,000\nBuongiorno\n\n2\n/);
    expect(disk.has('/voce/intervista.txt')).toBe(false);
    expect(disk.get('/voce/intervista.mp3')).toBe('audio');
  });

  it('a cancellation kills the core\'s run under its id and ends with the cancel error', async () => {
    const { bridge, transport, disk } = core();
    const run = deferred<unknown>();
    transport.on('transcribe', () => run.promise);
    transport.on('kill_process', () => {
      run.reject('Annullato');
      return null;
    });
    const { context, controller } = recordingContext();
    const job = transcribeFile(bridge, options(), context);
    await new Promise((resolve) => setTimeout(resolve, 0));
    controller.abort();
    const failure = await job.catch((error: unknown) => error);
    expect(isCancelError(failure)).toBe(true);
    expect(transport.callsOf('kill_process')[0].args?.id).toBe(transport.callsOf('transcribe')[0].args?.id);
    expect([...disk.keys()].filter((path) => !path.endsWith('.mp3'))).toEqual(['/voce']);
  });

  it('two jobs for files of one stem at once write different files', async () => {
    const { bridge, disk } = core({ '/voce/intervista.wav': 'audio' });
    const [first, second] = await Promise.all([
      transcribeFile(bridge, options({ formats: ['txt'] }), recordingContext().context),
      transcribeFile(bridge, options({ file: '/voce/intervista.wav', formats: ['txt'] }), recordingContext().context),
    ]);
    expect(new Set([...first, ...second]).size).toBe(2);
    expect(disk.has('/voce/intervista.txt') && disk.has('/voce/intervista (1).txt')).toBe(true);
  });
});
