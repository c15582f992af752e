// The speech engine over a fake core: the tts call, the ffmpeg command per format, the output
// name, and clean-up of the temporary folder and of a failed output.
import { describe, expect, it } from 'vitest';
import { isCancelError } from '../../bridge/errors';
import { deferred } from '../../test/fake_transport';
import { fakeDiskCore, recordingContext } from '../../test/fake_disk_core';
import { speakText, type SpeakOptions } from './speak_text';

function core(files: Record<string, string> = {}) {
  const fake = fakeDiskCore({ '/voce': '', ...files });
  fake.transport
    .on('tts', (args) => {
      fake.disk.set(args.output as string, 'aiff');
      return null;
    })
    .on('ffmpeg_run', (args) => {
      const list = args.args as string[];
      fake.disk.set(list[list.length - 1], 'audio');
      return null;
    });
  const temporary = () => [...fake.disk.keys()].filter((path) => path.startsWith('/tmp/'));
  return { ...fake, temporary };
}

const options = (patch: Partial<SpeakOptions> = {}): SpeakOptions => ({
  text: '  Buongiorno a tutti ',
  format: 'mp3',
  output: '/voce/Narrazione.mp3',
  ...patch,
});

describe('speakText', () => {
  it('speaks the text as typed into an AIFF, then encodes it into the output', async () => {
    const { bridge, transport, disk, temporary } = core();
    const { context, reports } = recordingContext();
    const written = await speakText(bridge, options({ voice: 'Italian', rate: 1.25 }), context);
    expect(written).toEqual(['/voce/Narrazione.mp3']);
    const tts = transport.callsOf('tts')[0].args!;
    expect(tts).toMatchObject({ text: '  Buongiorno a tutti ', voice: 'Italian', rate: 1.25 });
    expect(tts.output).toMatch(/^\/tmp\/morfanto-tts-\d+\/voce\.aiff$/);
    expect(transport.callsOf('ffmpeg_run')[0].args?.args).toEqual([
      '-hide_banner', '-y', '-nostdin', '-i', tts.output, '-c:a', 'libmp3lame', '-b:a', '128k', '/voce/Narrazione.mp3',
    ]);
    expect(reports).toEqual([
      [0.1, 'Sintesi vocale…'],
      [0.7, 'Codifica…'],
    ]);
    expect(disk.get('/voce/Narrazione.mp3')).toBe('audio');
    expect(temporary()).toEqual([]);
  });

  it.each([
    ['m4a', ['-c:a', 'aac', '-b:a', '128k']],
    ['wav', ['-c:a', 'pcm_s16le']],
    ['flac', ['-c:a', 'pcm_s16le']],
  ])('format %s encodes with %j', async (format, audioArgs) => {
    const { bridge, transport } = core();
    await speakText(bridge, options({ format, output: `/voce/a.${format}` }), recordingContext().context);
    const args = transport.callsOf('ffmpeg_run')[0].args?.args as string[];
    expect(args.slice(5, -1)).toEqual(audioArgs);
  });

  it('uses the default voice and speed 1 when none is given, and a free name beside a taken one', async () => {
    const { bridge, transport, disk } = core({ '/voce/Narrazione.mp3': 'vecchio', '/voce/Narrazione (1).mp3': 'vecchio' });
    const written = await speakText(bridge, options(), recordingContext().context);
    expect(transport.callsOf('tts')[0].args).toMatchObject({ voice: null, rate: 1 });
    expect(written).toEqual(['/voce/Narrazione (2).mp3']);
    expect(disk.get('/voce/Narrazione.mp3')).toBe('vecchio');
  });

  it('creates the output\'s folder', async () => {
    const { bridge, disk } = core();
    await speakText(bridge, options({ output: '/nuova/voce.mp3' }), recordingContext().context);
    expect(disk.has('/nuova')).toBe(true);
  });

  it('refuses a blank text before anything runs', async () => {
    const { bridge, transport } = core();
    await expect(speakText(bridge, options({ text: ' \n\t ' }), recordingContext().context)).rejects.toThrow(
      'Scrivi il testo da leggere',
    );
    expect(transport.calls).toEqual([]);
  });

  it('a failed encoding removes its partial output and the temporary folder', async () => {
    const { bridge, transport, disk, temporary } = core();
    transport.on('ffmpeg_run', (args) => {
      const list = args.args as string[];
      disk.set(list[list.length - 1], 'mezzo');
      throw 'Encoder not found';
    });
    await expect(speakText(bridge, options({ format: 'wav', output: '/voce/a.wav' }), recordingContext().context)).rejects.toThrow(
      'Encoder not found',
    );
    expect(transport.callsOf('ffmpeg_run')[0].args?.args).toContain('pcm_s16le');
    expect(disk.has('/voce/a.wav')).toBe(false);
    expect(temporary()).toEqual([]);
  });

  it('a failed speech leaves neither output nor temporary folder', async () => {
    const { bridge, transport, disk, temporary } = core();
    transport.on('tts', () => {
      throw 'Voce sconosciuta: xx';
    });
    await expect(speakText(bridge, options(), recordingContext().context)).rejects.toThrow('Voce sconosciuta: xx');
    expect(transport.callsOf('ffmpeg_run')).toEqual([]);
    expect(disk.has('/voce/Narrazione.mp3')).toBe(false);
    expect(temporary()).toEqual([]);
  });

  it('a cancelled encoding is killed, removes its partial output and ends cancelled', async () => {
    const { bridge, transport, disk, temporary } = core();
    const run = deferred<unknown>();
    transport.on('ffmpeg_run', (args) => {
      const list = args.args as string[];
      disk.set(list[list.length - 1], 'mezzo');
      return run.promise;
    });
    transport.on('kill_process', () => {
      run.reject('Annullato');
      return null;
    });
    const { context, controller } = recordingContext();
    const job = speakText(bridge, options(), context);
    await new Promise((resolve) => setTimeout(resolve, 0));
    controller.abort();
    const failure = await job.catch((error: unknown) => error);
    expect(isCancelError(failure)).toBe(true);
    expect(transport.callsOf('kill_process')).toHaveLength(1);
    expect(disk.has('/voce/Narrazione.mp3')).toBe(false);
    expect(temporary()).toEqual([]);
  });
});
