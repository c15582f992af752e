// The conversion engine over a fake core: names, passes and progress, clean-up, cancellation,
// two jobs at once, image presets and picture grabs.
import { describe, expect, it } from 'vitest';
import { CancelError } from '../../bridge/errors';
import { createSystemBridge } from '../../bridge/system_bridge';
import { caps } from '../../test/linux_caps';
import { deferred, FakeTransport, settle } from '../../test/fake_transport';
import { builtinPresets } from '../../services/presets/builtin_presets';
import { defaultSettings, type ConversionSettings } from '../../services/presets/conversion_settings';
import { fileStem, outputFolder, releaseNames, uniquePath } from '../naming/output_naming';
import { convertFile } from './convert_file';
import { extractFrame, makeThumbnail } from './frame_grabs';

const VIDEO_STREAMS = [
  { index: 0, codec_type: 'video', codec_name: 'h264', width: 640, height: 360 },
  { index: 1, codec_type: 'audio', codec_name: 'aac', channels: 2 },
];

interface RunCall {
  id: string;
  args: string[];
  progress: (seconds: number) => void;
  done: ReturnType<typeof deferred<null>>;
}

/** A fake core with a disk of paths. ffmpeg runs finish at once (writing their last argument)
 * unless `holdRuns` is set; then each run waits for the test. A look at a trim's start finds a
 * frame up to `lastFrame` seconds (64 by default). */
function fakeCore(
  options: { files?: string[]; probes?: Record<string, unknown>; holdRuns?: boolean; lastFrame?: number } = {},
) {
  const disk = new Set<string>(options.files ?? []);
  const removed: string[] = [];
  const runs: RunCall[] = [];
  let temp = 0;
  const transport = new FakeTransport()
    // Whole transport-stream packets for an HLS segment.
    .on('fs_size', (args) => ((args.path as string).endsWith('.ts') ? 188 * 20 : 4096))
    .on('fs_read_text', () => '#EXTM3U\n#EXTINF:6.000000,\nsegment_000.ts\n#EXT-X-ENDLIST\n')
    .on('fs_read_dir', (args) => {
      const prefix = `${args.path as string}/`;
      return [...disk].filter((path) => path.startsWith(prefix)).map((path) => path.slice(prefix.length));
    })
    .on('ffprobe', (args) => {
      const answer = options.probes?.[args.path as string] ?? { streams: VIDEO_STREAMS, format: { duration: '64' } };
      if (answer instanceof Error) throw answer.message;
      return JSON.stringify(answer);
    })
    .on('fs_exists', (args) => disk.has(args.path as string))
    .on('fs_mkdirp', (args) => {
      disk.add(args.path as string);
      return null;
    })
    .on('fs_temp_dir', (args) => {
      const made = `/tmp/${args.prefix}${++temp}`;
      disk.add(made);
      return made;
    })
    .on('fs_remove', (args) => {
      const path = args.path as string;
      removed.push(path);
      if (!disk.has(path)) throw 'No such file or directory (os error 2)';
      disk.delete(path);
      return null;
    })
    .on('ffmpeg_run', (args, call) => {
      const list = args.args as string[];
      const channel = transport.channelOf(call);
      const run: RunCall = { id: args.id as string, args: list, progress: (s) => channel.send(s), done: deferred<null>() };
      runs.push(run);
      if (!options.holdRuns) {
        disk.add(list[list.length - 1]);
        return null;
      }
      return run.done.promise;
    })
    .on('ffmpeg_text', (args) => {
      const list = args.args as string[];
      const start = Number(list[list.indexOf('-ss') + 1]);
      return '#tb 0: 1/25\n' + (start <= (options.lastFrame ?? 64) ? '0, 1, 1, 1, 28800, 0x8e4c4c79\n' : '');
    })
    .on('kill_process', (args) => {
      const run = runs.find((candidate) => candidate.id === args.id);
      run?.done.reject('Annullato');
      return null;
    });
  const bridge = createSystemBridge(transport);
  return { transport, bridge, disk, removed, runs };
}

function preset(id: string) {
  const found = builtinPresets.find((candidate) => candidate.id === id);
  if (!found) throw new Error(id);
  return found;
}

function settings(patch: Partial<ConversionSettings> = {}): ConversionSettings {
  return { ...structuredClone({ ...defaultSettings }), ...patch } as ConversionSettings;
}

function context(controller = new AbortController()) {
  const reports: [number, string | undefined][] = [];
  return {
    reports,
    controller,
    run: { signal: controller.signal, onProgress: (f: number, m?: string) => reports.push([f, m]) },
  };
}

describe('output names', () => {
  const rows: [string, string, Partial<ConversionSettings>, string[], string[]][] = [
    ['beside an existing clip.mp4', '/v/clip.mov', { presetId: 'mp4-h264' }, ['/v/clip.mp4'], ['/v/clip (1).mp4']],
    ['never over the source', '/v/clip.mp4', { presetId: 'mp4-h264' }, [], ['/v/clip (1).mp4']],
    ['remux keeps a known container, lower case', '/v/cam.MKV', { presetId: 'remux' }, [], ['/v/cam (riparato).mkv']],
    ['remux of AVI gives MP4', '/v/cam.avi', { presetId: 'remux' }, [], ['/v/cam (riparato).mp4']],
    ['custom with ".mov"', '/v/clip.mkv', { presetId: 'custom', customExt: '.mov' }, [], ['/v/clip.mov']],
    ['custom with no extension', '/v/clip.mkv', { presetId: 'custom', customExt: '' }, [], ['/v/clip.mp4']],
    ['frames into a folder', '/v/clip.mov', { presetId: 'frames' }, [], ['/v/clip - fotogrammi']],
    ['frames again', '/v/clip.mov', { presetId: 'frames' }, ['/v/clip - fotogrammi'], ['/v/clip - fotogrammi (1)']],
    ['HLS reports the playlist', '/v/clip.mov', { presetId: 'hls' }, [], ['/v/clip - HLS/index.m3u8']],
    ['an output folder is made first', '/v/clip.mov', { presetId: 'mp3', outputDir: '/out/new' }, [], ['/out/new/clip.mp3']],
  ];
  it.each(rows)('%s', async (_, source, patch, files, outputs) => {
    const core = fakeCore({ files: [source, ...files] });
    const result = await convertFile(core.bridge, source, settings(patch), preset(patch.presetId!), caps, context().run);
    expect(result).toEqual(outputs);
    if (patch.outputDir) expect(core.transport.callsOf('fs_mkdirp')[0].args).toEqual({ path: patch.outputDir });
  });

  it('frames write numbered files into the chosen folder, made before the run', async () => {
    const core = fakeCore({ files: ['/v/clip.mov', '/v/clip - fotogrammi'] });
    await convertFile(core.bridge, '/v/clip.mov', settings(), preset('frames'), caps, context().run);
    expect(core.runs[0].args.at(-1)).toBe('/v/clip - fotogrammi (1)/clip_%04d.png');
    expect(core.transport.callsOf('fs_mkdirp').map((call) => call.args)).toEqual([{ path: '/v/clip - fotogrammi (1)' }]);
  });

  it.each([
    ['clip.final.mov', 'clip.final'],
    ['/home/u/.profile', '.profile'],
    ['/a.b/c', 'c'],
    ['/music/AC\\DC live.flac', 'AC\\DC live'],
  ])('the stem of %s is %s', (path, stem) => {
    expect(fileStem(path)).toBe(stem);
  });

  it('numbers a folder with a dot before that dot', async () => {
    const files = { exists: async (path: string) => path === '/o/a.b - HLS', mkdirp: async () => undefined };
    const chosen = await uniquePath('/o/a.b - HLS', files);
    expect(chosen).toBe('/o/a (1).b - HLS');
    releaseNames(chosen);
  });

  it('fails in Italian when every number up to 9999 is taken', async () => {
    let asked = 0;
    const files = { exists: async () => (asked++, true), mkdirp: async () => undefined };
    await expect(uniquePath('/o/clip.mp4', files)).rejects.toThrow('Impossibile trovare un nome libero per /o/clip.mp4');
    expect(asked).toBe(10000);
  });

  it('a held name is skipped until it is released', async () => {
    const files = { exists: async () => false, mkdirp: async () => undefined };
    const first = await outputFolder('/v/x.mov', 'pagine', null, files);
    const second = await outputFolder('/v/x.mov', 'pagine', null, files);
    expect([first, second]).toEqual(['/v/x - pagine', '/v/x - pagine (1)']);
    releaseNames(first, second);
    expect(await outputFolder('/v/x.mov', 'pagine', null, files)).toBe('/v/x - pagine');
    releaseNames('/v/x - pagine');
  });
});

describe('passes and progress', () => {
  it('two passes report "Passata i di n" and spread the fraction over the passes', async () => {
    const core = fakeCore({ files: ['/v/clip.mov'], holdRuns: true });
    const job = context();
    const result = convertFile(core.bridge, '/v/clip.mov', settings({ targetSizeMB: 8 }), preset('mp4-h264'), caps, job.run);
    await settle();
    expect(core.runs).toHaveLength(1);
    core.runs[0].progress(32);
    core.runs[0].done.resolve(null);
    await settle();
    expect(core.runs).toHaveLength(2);
    expect(core.runs[1].args).toContain('2');
    core.runs[1].progress(64);
    core.runs[1].done.resolve(null);
    expect(await result).toEqual(['/v/clip.mp4']);
    expect(job.reports).toEqual([
      [0.25, 'Passata 1 di 2'],
      [0.5, 'Passata 1 di 2'],
      [(1 + 0.999) / 2, 'Passata 2 di 2'],
      [1, 'Passata 2 di 2'],
    ]);
  });

  it('one pass reports its own fraction with no message', async () => {
    const core = fakeCore({ files: ['/v/clip.mov'], holdRuns: true });
    const job = context();
    const result = convertFile(core.bridge, '/v/clip.mov', settings(), preset('mp4-h264'), caps, job.run);
    await settle();
    core.runs[0].progress(16);
    core.runs[0].done.resolve(null);
    await result;
    expect(job.reports).toEqual([
      [0.25, undefined],
      [1, undefined],
    ]);
  });
});

describe('clean-up', () => {
  it('success keeps the output and removes the temporary folder', async () => {
    const core = fakeCore({ files: ['/v/clip.mov'] });
    await convertFile(core.bridge, '/v/clip.mov', settings({ targetSizeMB: 8 }), preset('mp4-h264'), caps, context().run);
    expect(core.removed).toEqual(['/tmp/morfanto-1']);
    expect(core.runs[0].args).toContain('/tmp/morfanto-1/passlog');
    expect(core.disk.has('/v/clip.mp4')).toBe(true);
  });

  it('a failing second pass removes the output and the temporary folder and passes the text on', async () => {
    const core = fakeCore({ files: ['/v/clip.mov'], holdRuns: true });
    const result = convertFile(core.bridge, '/v/clip.mov', settings({ targetSizeMB: 8 }), preset('mp4-h264'), caps, context().run);
    await settle();
    core.runs[0].done.resolve(null);
    await settle();
    core.disk.add('/v/clip.mp4');
    core.runs[1].done.reject('[libx264] errore\nConversion failed!');
    await expect(result).rejects.toThrow('[libx264] errore\nConversion failed!');
    expect(core.removed).toEqual(['/v/clip.mp4', '/tmp/morfanto-1']);
  });

  it('a failed frames export keeps its folder and the finished frames, not the one being written', async () => {
    const core = fakeCore({ files: ['/v/clip.mov'], holdRuns: true });
    const result = convertFile(core.bridge, '/v/clip.mov', settings(), preset('frames'), caps, context().run);
    await settle();
    core.disk.add('/v/clip - fotogrammi/clip_0001.png');
    core.disk.add('/v/clip - fotogrammi/clip_0002.png.tmp');
    core.runs[0].done.reject('Disco pieno');
    await expect(result).rejects.toThrow('Disco pieno');
    expect(core.removed).toEqual(['/v/clip - fotogrammi/clip_0002.png.tmp', '/tmp/morfanto-1']);
    expect(core.disk.has('/v/clip - fotogrammi/clip_0001.png')).toBe(true);
  });

  it('a failure of the clean-up never replaces the job\'s own error', async () => {
    const core = fakeCore({ files: ['/v/clip.mov'], holdRuns: true });
    core.transport.on('fs_remove', () => {
      throw 'Permission denied (os error 13)';
    });
    const result = convertFile(core.bridge, '/v/clip.mov', settings(), preset('mp4-h264'), caps, context().run);
    await settle();
    core.runs[0].done.reject('Errore di ffmpeg');
    await expect(result).rejects.toThrow('Errore di ffmpeg');
  });

  it('a cancel kills the running pass, starts no other, removes output and temporary folder', async () => {
    const core = fakeCore({ files: ['/v/clip.mov'], holdRuns: true });
    const job = context();
    const result = convertFile(core.bridge, '/v/clip.mov', settings({ targetSizeMB: 8 }), preset('mp4-h264'), caps, job.run);
    await settle();
    core.disk.add('/v/clip.mp4');
    job.controller.abort();
    await expect(result).rejects.toBeInstanceOf(CancelError);
    expect(core.transport.callsOf('kill_process').map((call) => call.args)).toEqual([{ id: core.runs[0].id }]);
    expect(core.runs).toHaveLength(1);
    expect(core.removed).toEqual(['/v/clip.mp4', '/tmp/morfanto-1']);
  });

  it('an unreadable file fails with the probe\'s text before anything is made', async () => {
    const core = fakeCore({
      files: ['/v/bad.mp4'],
      probes: { '/v/bad.mp4': new Error('/v/bad.mp4: Invalid data found when processing input') },
    });
    await expect(convertFile(core.bridge, '/v/bad.mp4', settings(), preset('mp4-h264'), caps, context().run)).rejects.toThrow(
      'FFmpeg non riesce a leggere questo file: /v/bad.mp4: Invalid data found when processing input',
    );
    expect(core.transport.callsOf('fs_temp_dir')).toEqual([]);
  });

  it.each([
    ['/v/photo.png', 'mp4-h264', 'Per le immagini scegli un formato immagine (o usa lo strumento Slideshow)'],
    ['/v/doc.pdf', 'mp3', 'Per i PDF usa lo strumento "PDF → immagini"'],
    ['/v/empty.mp4', 'mp4-h264', 'FFmpeg non riesce a leggere questo file: nessuna traccia audio o video riconosciuta'],
  ])('%s with %s fails: %s', async (source, id, text) => {
    const core = fakeCore({ files: [source], probes: { '/v/empty.mp4': { streams: [], format: {} } } });
    await expect(convertFile(core.bridge, source, settings(), preset(id), caps, context().run)).rejects.toThrow(text);
    expect(core.runs).toEqual([]);
  });

  describe('a trim that leaves nothing', () => {
    // 37 s at 25 frames per second: the last frame begins at 36.96.
    const lastFrame = 36.96;
    const probes = {
      '/v/clip.mov': {
        streams: [{ ...VIDEO_STREAMS[0], avg_frame_rate: '25/1', duration: '37.000000' }, VIDEO_STREAMS[1]],
        format: { duration: '37.000000' },
      },
    };
    it.each([
      ['mp4-h264', { trimStart: 40 }, "L'inizio del taglio è oltre la fine del file"],
      ['mp4-av1', { trimStart: 36.97 }, "L'inizio del taglio è oltre la fine del file"],
      ['mp3', { trimStart: 37 }, "L'inizio del taglio è oltre la fine del file"],
      ['frames', { trimStart: 40 }, "L'inizio del taglio è oltre la fine del file"],
      ['hls', { trimStart: 40 }, "L'inizio del taglio è oltre la fine del file"],
      ['remux', { trimStart: 40, trimEnd: 5 }, "L'inizio del taglio è oltre la fine del file"],
      ['img-png', { trimStart: 40 }, 'Il fotogramma scelto è oltre la fine del file'],
    ] as const)('%s with %j fails before anything runs or is named', async (id, patch, text) => {
      const core = fakeCore({ files: ['/v/clip.mov'], probes, lastFrame });
      await expect(convertFile(core.bridge, '/v/clip.mov', settings(patch), preset(id), caps, context().run)).rejects.toThrow(text);
      expect(core.runs).toEqual([]);
      for (const command of ['fs_exists', 'fs_mkdirp', 'fs_temp_dir', 'image_process']) {
        expect(core.transport.callsOf(command)).toEqual([]);
      }
    });

    it('a start on the last frame converts it', async () => {
      const core = fakeCore({ files: ['/v/clip.mov'], probes, lastFrame });
      await convertFile(core.bridge, '/v/clip.mov', settings({ trimStart: 36.96 }), preset('mp4-h264'), caps, context().run);
      expect(core.runs[0].args.join(' ')).toContain('-ss 36.960 -i /v/clip.mov');
    });
  });

  it('a stored value outside its field\'s limits fails before anything is probed, run or named', async () => {
    const core = fakeCore({ files: ['/v/clip.mov'] });
    const stored = settings({ presetId: 'gif', gifFps: 0 });
    await expect(convertFile(core.bridge, '/v/clip.mov', stored, preset('gif'), caps, context().run)).rejects.toThrow(
      '"Fotogrammi/s" della GIF deve essere tra 1 e 50, non 0',
    );
    expect(core.transport.calls).toEqual([]);
  });

  it('a plan refusal removes the temporary folder', async () => {
    const core = fakeCore({ files: ['/v/mute.mp4'], probes: { '/v/mute.mp4': { streams: [VIDEO_STREAMS[0]], format: {} } } });
    await expect(convertFile(core.bridge, '/v/mute.mp4', settings(), preset('mp3'), caps, context().run)).rejects.toThrow(
      'Il file non contiene tracce audio',
    );
    expect(core.removed).toContain('/tmp/morfanto-1');
    expect(core.disk.has('/tmp/morfanto-1')).toBe(false);
  });
});

describe('two jobs at once', () => {
  it('never get the same name, and one job\'s failure leaves the other\'s output alone', async () => {
    const core = fakeCore({ files: ['/a/clip.mov', '/b/clip.mkv'], holdRuns: true });
    const into = settings({ outputDir: '/out' });
    const first = convertFile(core.bridge, '/a/clip.mov', into, preset('mp4-h264'), caps, context().run);
    const second = convertFile(core.bridge, '/b/clip.mkv', into, preset('mp4-h264'), caps, context().run);
    await settle();
    const outputOf = (run: RunCall) => run.args.at(-1);
    expect(core.runs.map(outputOf).sort()).toEqual(['/out/clip (1).mp4', '/out/clip.mp4']);
    const [runA, runB] = core.runs;
    core.disk.add(outputOf(runA)!);
    core.disk.add(outputOf(runB)!);
    runA.done.reject('Errore');
    await expect(first).rejects.toThrow('Errore');
    runB.done.resolve(null);
    expect(await second).toEqual([outputOf(runB)]);
    expect(core.disk.has(outputOf(runB)!)).toBe(true);
    expect(core.removed).not.toContain(outputOf(runB));

    // The failed job's name is free again once it has ended.
    const third = convertFile(core.bridge, '/a/clip.mov', into, preset('mp4-h264'), caps, context().run);
    await settle();
    expect(outputOf(core.runs[2])).toBe(outputOf(runA));
    core.runs[2].done.resolve(null);
    await third;
  });

  it('frames folders are held too', async () => {
    const core = fakeCore({ files: ['/a/clip.mov', '/b/clip.mov'], holdRuns: true });
    const into = settings({ outputDir: '/out' });
    const first = convertFile(core.bridge, '/a/clip.mov', into, preset('frames'), caps, context().run);
    const second = convertFile(core.bridge, '/b/clip.mov', into, preset('frames'), caps, context().run);
    await settle();
    expect(core.runs.map((run) => run.args.at(-1)).sort()).toEqual([
      '/out/clip - fotogrammi (1)/clip_%04d.png',
      '/out/clip - fotogrammi/clip_%04d.png',
    ]);
    core.runs.forEach((run) => run.done.resolve(null));
    await Promise.all([first, second]);
  });
});

describe('image presets', () => {
  it('takes the frame of a video at the trim start and hands it to the image job', async () => {
    const core = fakeCore({ files: ['/v/clip.mov'] });
    let job: unknown;
    core.transport.on('image_process', (args) => {
      job = args.job;
      return null;
    });
    const progress = context();
    const patch = { trimStart: 12.5, resolution: '1080', imageQuality: 100.4, imageFilters: { sepia: true } } as Partial<ConversionSettings>;
    const result = await convertFile(core.bridge, '/v/clip.mov', settings(patch), preset('img-png'), caps, progress.run);
    expect(result).toEqual(['/v/clip.png']);
    expect(progress.reports).toEqual([[0.2, undefined]]);
    expect(core.runs.map((run) => run.args)).toEqual([
      ['-hide_banner', '-y', '-nostdin', '-ss', '12.500', '-i', '/v/clip.mov', '-frames:v', '1', '/tmp/morfanto-img-1/frame.png'],
    ]);
    expect(JSON.stringify(job)).toBe(
      JSON.stringify({
        input: '/tmp/morfanto-img-1/frame.png',
        output: '/v/clip.png',
        format: 'png',
        quality: 100,
        crop: null,
        resizeMode: 'short',
        width: 1080,
        height: null,
        rotate: 0,
        flipH: false,
        flipV: false,
        filters: { blur: 0, sharpen: 0, brightness: 1, saturation: 1, hue: 0, contrast: 1, grayscale: false, sepia: true, negate: false, vignette: 0 },
        lut: null,
        stripMetadata: false,
      }),
    );
    expect(core.removed).toEqual(['/tmp/morfanto-img-1']);
  });

  it('passes a photo itself and fails with the core\'s own text', async () => {
    const core = fakeCore({ files: ['/v/photo.jpg'], probes: { '/v/photo.jpg': { streams: [{ index: 0, codec_type: 'video', codec_name: 'mjpeg' }], format: {} } } });
    let job: Record<string, unknown> = {};
    core.transport.on('image_process', (args) => {
      job = args.job as Record<string, unknown>;
      throw 'command image_process not found';
    });
    const patch = { resolution: 'custom', customWidth: 0, customHeight: 300, imageQuality: 0 } as Partial<ConversionSettings>;
    await expect(convertFile(core.bridge, '/v/photo.jpg', settings(patch), preset('img-webp'), caps, context().run)).rejects.toThrow(
      'command image_process not found',
    );
    expect(job).toMatchObject({ input: '/v/photo.jpg', output: '/v/photo.webp', quality: 1, resizeMode: 'exact', width: null, height: 300 });
    expect(core.runs).toEqual([]);
    expect(core.transport.callsOf('fs_temp_dir')).toEqual([]);
  });

  it('removes the frame folder when the image job fails', async () => {
    const core = fakeCore({ files: ['/v/clip.mov'] });
    core.transport.on('image_process', () => {
      throw 'command image_process not found';
    });
    await expect(convertFile(core.bridge, '/v/clip.mov', settings(), preset('img-jpg'), caps, context().run)).rejects.toThrow();
    expect(core.runs[0].args[4]).toBe('0.000');
    expect(core.removed).toEqual(['/tmp/morfanto-img-1']);
  });
});

describe('picture grabs', () => {
  const info = (duration: number | undefined, kind: 'video' | 'image' = 'video') => ({
    path: '/v/x.mov', name: 'x.mov', size: 1, kind, streams: [], duration,
  });

  it.each([
    [2, '0.667'],
    [100, '1.000'],
    [undefined, '0.000'],
  ])('the thumbnail of a video of %s s is taken at %s', async (duration, at) => {
    const core = fakeCore();
    core.transport.on('ffmpeg_bytes', () => new Uint8Array([0xff, 0xd8]));
    expect(await makeThumbnail(core.bridge, info(duration))).toEqual(new Uint8Array([0xff, 0xd8]));
    expect(core.transport.callsOf('ffmpeg_bytes')[0].args!.args).toEqual([
      '-hide_banner', '-nostdin', '-v', 'error', '-ss', at, '-i', '/v/x.mov', '-frames:v', '1',
      '-vf', 'scale=640:-2', '-f', 'image2', '-c:v', 'mjpeg', 'pipe:1',
    ]);
  });

  it('an image thumbnail comes from the core', async () => {
    const core = fakeCore();
    core.transport.on('image_thumb', () => new Uint8Array([1]));
    await makeThumbnail(core.bridge, info(undefined, 'image'));
    expect(core.transport.callsOf('image_thumb')[0].args).toEqual({ path: '/v/x.mov', width: 640 });
  });

  it('an editor frame before the start is taken at 0', async () => {
    const core = fakeCore();
    core.transport.on('ffmpeg_bytes', () => new Uint8Array([1]));
    await extractFrame(core.bridge, '/v/x.mov', -3, 1280);
    expect(core.transport.callsOf('ffmpeg_bytes')[0].args!.args).toEqual([
      '-hide_banner', '-nostdin', '-v', 'error', '-ss', '0.000', '-i', '/v/x.mov', '-frames:v', '1',
      '-vf', 'scale=1280:-2', '-f', 'image2', '-c:v', 'mjpeg', 'pipe:1',
    ]);
  });
});
