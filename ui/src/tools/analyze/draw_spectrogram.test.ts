// The spectrogram's runs, in order, over a fake shell; the pictures themselves are compared with
// a single run's in integration/core_analysis.test.ts.
import { describe, expect, it } from 'vitest';
import { createSystemBridge } from '../../bridge/system_bridge';
import { FakeTransport } from '../../test/fake_transport';
import { drawSpectrogram } from './draw_spectrogram';

const FOLDER = '/tmp/morfanto-spec-9z';
const MIB = 1024 * 1024;

/**
 * A shell whose ffmpeg runs write their last argument, except the pieces `missing` names; its
 * stream copy reports the stream's end at `end` seconds (none when absent).
 */
function shell(missing: (png: string) => boolean = () => false, end?: number) {
  const written = new Set<string>();
  const transport = new FakeTransport()
    .on('fs_temp_dir', () => FOLDER)
    .on('ffmpeg_text', () => {
      if (end === undefined) throw 'Invalid data found when processing input';
      return `out_time_us=N/A\nprogress=continue\nout_time_us=${Math.round(end * 1e6)}\nprogress=end\n`;
    })
    .on('ffmpeg_run', ({ args }) => {
      const png = (args as string[]).at(-1)!;
      if (!missing(png)) written.add(png);
      return null;
    })
    .on('fs_exists', ({ path }) => written.has(path as string))
    .on('fs_read_bytes', () => new Uint8Array([137, 80, 78, 71]))
    .on('fs_remove', () => null);
  const runs = () => transport.callsOf('ffmpeg_run').map((call) => call.args!.args as string[]);
  return { transport, bridge: createSystemBridge(transport), runs };
}

const option = (args: string[], name: string) => args[args.indexOf(name) + 1];

describe('drawSpectrogram', () => {
  it('measures the stream, then draws a recording within the bound in one run of large frames', async () => {
    const { transport, bridge, runs } = shell(undefined, 599.9);
    const drawn = await drawSpectrogram(bridge, '/m/a.flac', 2, { duration: 599.9994, sampleRate: 48000, channels: 2 });
    expect(transport.callsOf('ffmpeg_text').map((call) => call.args!.args)).toEqual([[
      '-hide_banner', '-nostdin', '-v', 'error', '-progress', 'pipe:1', '-nostats',
      '-i', '/m/a.flac', '-map', '0:2', '-c', 'copy', '-f', 'null', '-',
    ]]);
    // The input is limited to what a run may hold (699.05 s), not to the duration.
    expect(runs()).toEqual([[
      '-hide_banner', '-v', 'error', '-y', '-nostdin', '-t', '699.050', '-i', '/m/a.flac', '-lavfi',
      '[0:2]asetnsamples=n=4096:p=0,' +
        'showspectrumpic=s=1280x512:legend=1:mode=combined:color=intensity:scale=log:fscale=lin:drange=120,' +
        'scale=1564:668',
      '-frames:v', '1', FOLDER + '/spettro.png',
    ]]);
    expect(drawn).toEqual({ picture: 'data:image/png;base64,iVBORw==' });
  });

  it.each([
    // probed duration, the copy's end (none: the copy failed), pieces drawn, time labels' length
    ['a probe that understates the length', 600, 3600, 8, '3600.000'],
    ['a probe that understates it by less than a piece', 3500, 3600, 8, '3600.000'],
    ['a copy that ends before the probe', 3600, 3599.9, 8, '3600.000'],
    ['a failed copy', 3600, undefined, 8, '3600.000'],
    ['no probed duration', 0, 3600, 8, '3600.000'],
    ['no probed duration and a long stream', Number.NaN, 7200, 16, '7200.000'],
  ])('plans the pieces from the longer duration: %s', async (_, duration, end, count, axis) => {
    const { bridge, runs } = shell(undefined, end);
    const drawn = await drawSpectrogram(bridge, '/m/a.mp3', 0, { duration, sampleRate: 48000, channels: 2 });
    const pieces = runs().filter((args) => args.includes('-ss'));
    expect(pieces).toHaveLength(count);
    // The last piece reads on to the bound, past the end.
    const last = pieces.at(-1)!;
    expect(Number(option(last, '-ss')) + Number(option(last, '-t'))).toBeGreaterThan(Number(axis));
    expect(option(runs().at(-2)!, '-t')).toBe(axis);
    expect(drawn.note).toBeUndefined();
  });

  it('draws a longer one in pieces, then the legend and the time labels, and joins them', async () => {
    const { transport, bridge, runs } = shell();
    const drawn = await drawSpectrogram(bridge, '/m/a.flac', 1, { duration: 3600, sampleRate: 48000, channels: 2 });
    const all = runs();
    expect(all).toHaveLength(8 + 3);
    all.slice(0, 8).forEach((args, index) => {
      // Input options: ffmpeg seeks to the piece and reads no further than its end; the last
      // piece reads on to the bound.
      const length = index === 7 ? '699.050' : '450.000';
      expect(args.slice(5, 10)).toEqual(['-ss', (index * 450).toFixed(3), '-t', length, '-i']);
      expect(option(args, '-lavfi')).toMatch(/^\[0:1\]asetnsamples=n=4096:p=0,showspectrumpic=s=160x512:legend=0:mode=combined:/);
      expect(args.at(-1)).toBe(`${FOLDER}/pezzo-000${index}.png`);
    });
    const [legend, timeAxis, join] = all.slice(8);
    expect(option(legend, '-lavfi')).toMatch(/^\[0:1\]asetnsamples=n=4096:p=0,showspectrumpic=s=1280x512:legend=1:/);
    expect(option(legend, '-t')).toBe('1.000');
    expect(option(timeAxis, '-t')).toBe('3600.000');
    expect(option(timeAxis, '-i')).toBe('anullsrc=r=1111:cl=mono');
    expect(join.filter((_, at) => join[at - 1] === '-i')).toEqual([
      `${FOLDER}/legenda.png`, `${FOLDER}/tempo.png`, `${FOLDER}/pezzo-%04d.png`,
    ]);
    expect(option(join, '-filter_complex')).toMatch(/^\[2\]tile=layout=8x1\[area\];.*,scale=1564:668$/);
    expect(join.at(-1)).toBe(FOLDER + '/spettro.png');
    expect(drawn.note).toBeUndefined();
    expect(transport.calls.at(-1)).toMatchObject({ command: 'fs_remove', args: { path: FOLDER } });
  });

  it('stops at the first piece that draws nothing (the recording ended) and still joins the rest', async () => {
    const { bridge, runs } = shell((png) => png.endsWith('pezzo-0005.png'));
    await drawSpectrogram(bridge, '/m/a.flac', 0, { duration: 3600, sampleRate: 48000, channels: 2 });
    const pieces = runs().filter((args) => args.includes('-ss'));
    expect(pieces).toHaveLength(6);
    expect(option(runs().at(-1)!, '-filter_complex')).toMatch(/^\[2\]tile=layout=8x1/);
  });

  it('doubles a "%" of the folder in the sequence the join reads', async () => {
    const { transport, bridge, runs } = shell();
    transport.on('fs_temp_dir', () => '/tmp/100%/morfanto-spec-1');
    await drawSpectrogram(bridge, '/m/a.flac', 0, { duration: 3600, sampleRate: 48000, channels: 2 });
    expect(runs().at(-1)).toContain('/tmp/100%%/morfanto-spec-1/pezzo-%04d.png');
    expect(runs()[0].at(-1)).toBe('/tmp/100%/morfanto-spec-1/pezzo-0000.png');
  });

  it('says on the card what a picture leaves out', async () => {
    // Columns of 281 s, of which a run may hold 43 s.
    const long = shell();
    const sampled = await drawSpectrogram(long.bridge, '/m/a.wav', 0,
      { duration: 360000, sampleRate: 192000, channels: 8 });
    expect(long.runs()).toHaveLength(1280 + 3);
    expect(sampled.note).toBe(
      'Registrazione molto lunga: ogni colonna dello spettrogramma rappresenta 281 s di audio, ' +
        'ma ne analizza solo i primi 43 s.',
    );

    const unknown = shell();
    const head = await drawSpectrogram(unknown.bridge, '/m/a.wav', 0,
      { duration: 0, sampleRate: 48000, channels: 2 }, { pieceBytes: 16 * MIB });
    expect(unknown.runs()).toHaveLength(1);
    expect(unknown.runs()[0].slice(5, 8)).toEqual(['-t', '43.690', '-i']);
    expect(head.note).toBe('Durata sconosciuta: lo spettrogramma mostra al più i primi 0:43.');
  });
});
