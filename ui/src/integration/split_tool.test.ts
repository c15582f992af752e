// @vitest-environment node
// "Dividi" for real: parts by duration and at cut points, and tracks by CUE sheet, each checked
// with ffprobe, and what a split that fails or is cancelled partway keeps.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import type { RunContext } from '../queue/job_types';
import { DriverTransport, driverBuilt } from '../test/driver_transport';
import { RecordingTransport } from '../test/recording_transport';
import { codecsOf, durationOf, ffmpeg, h264, picture, tagsOf, tone, videoDurationOf } from '../test/media_clips';
import { CUE_SIZE_LIMIT, splitFile, type SplitOptions } from '../tools/split/split_file';

let work: string;
let driver: DriverTransport;
let bridge: SystemBridge;

const at = (...names: string[]) => join(work, ...names);
const FRAME = 1 / 30;

function context(reports: [number, string | undefined][] = []): RunContext {
  return { signal: new AbortController().signal, onProgress: (fraction, message) => reports.push([fraction, message]) };
}

function options(patch: Partial<SplitOptions>): SplitOptions {
  return { mode: 'duration', reencode: false, outputDir: null, ...patch };
}

const SHEET = [
  'REM GENRE Rock',
  'PERFORMER "Gruppo"',
  'TITLE "Album è bello"',
  'FILE "disco.flac" WAVE',
  '  TRACK 01 AUDIO',
  '    TITLE "Caffè"',
  '    INDEX 01 00:00:00',
  '  TRACK 02 AUDIO',
  '    TITLE "Rock/Pop: Live?"',
  '    PERFORMER "Ospite"',
  '    INDEX 00 00:02:50',
  '    INDEX 01 00:03:00',
  '  TRACK 03 AUDIO',
  '    INDEX 01 00:06:00',
].join('\r\n');

describe.skipIf(!driverBuilt)('splitting through the real core', { timeout: 240_000 }, () => {
  beforeAll(() => {
    work = mkdtempSync(join(tmpdir(), 'morfanto-split-'));
    driver = new DriverTransport({ XDG_DATA_HOME: join(work, 'data') });
    bridge = createSystemBridge(driver);
    ffmpeg([...picture('320x240', 5), ...tone(5), ...h264(15), '-c:a', 'aac', at('film.mp4')]);
    ffmpeg([...tone(9, 330), '-c:a', 'flac', at('disco.flac')]);
    mkdirSync(at('cue'));
  }, 300_000);

  afterAll(async () => {
    await driver?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it.each([
    ['every 2 s by copy', options({ mode: 'duration', segmentSeconds: 2 }), [2, 2, 1]],
    ['every 2 s re-encoded', options({ mode: 'duration', segmentSeconds: 2, reencode: true }), [2, 2, 1]],
    ['at 1.5 s and 3 s, re-encoded, points outside dropped', options({ mode: 'times', times: [3, 1.5, 9], reencode: true }), [1.5, 1.5, 2]],
  ])('splits a 5 s clip %s', async (_, chosen, lengths) => {
    const outputDir = at(`parti-${lengths.length}-${chosen.mode}-${chosen.reencode}`);
    const outputs = await splitFile(bridge, at('film.mp4'), { ...chosen, outputDir }, context());
    const folder = join(outputDir, 'film - parti');
    expect(outputs).toEqual(lengths.map((_, n) => join(folder, `film_00${n}.mp4`)));
    outputs.forEach((path, n) => {
      expect(Math.abs(videoDurationOf(path) - lengths[n])).toBeLessThanOrEqual(FRAME + 0.001);
      expect(codecsOf(path)).toEqual(['video:h264', 'audio:aac']);
    });
  });

  it('splits a file whose name holds a percent sign', async () => {
    const odd = at('sconto 50%d.mp4');
    ffmpeg(['-i', at('film.mp4'), '-c', 'copy', odd]);
    const outputs = await splitFile(bridge, odd, options({ segmentSeconds: 3 }), context());
    expect(outputs).toEqual([at('sconto 50%d - parti', 'sconto 50%d_000.mp4'), at('sconto 50%d - parti', 'sconto 50%d_001.mp4')]);
  });

  it('re-encodes WebM parts with VP9 and Opus', async () => {
    const web = at('web.webm');
    ffmpeg([...picture('160x120', 4), ...tone(4, 440, 48000), '-c:v', 'libvpx-vp9', '-deadline', 'realtime', '-c:a', 'libopus', web]);
    const outputs = await splitFile(bridge, web, options({ segmentSeconds: 2, reencode: true }), context());
    expect(outputs).toHaveLength(2);
    for (const path of outputs) expect(codecsOf(path)).toEqual(['video:vp9', 'audio:opus']);
  });

  it.each([
    ['windows-1252', Buffer.from(SHEET, 'latin1')],
    ['UTF-8 with a byte-order mark', Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(SHEET, 'utf8')])],
  ])('splits by a CUE sheet in %s into named, tagged tracks', async (encoding, bytes) => {
    const cueFile = at('cue', `${encoding}.cue`);
    writeFileSync(cueFile, bytes);
    const reports: [number, string | undefined][] = [];
    const outputDir = at('cue', encoding);
    const outputs = await splitFile(bridge, at('disco.flac'), options({ mode: 'cue', cueFile, outputDir }), context(reports));
    const folder = join(outputDir, 'disco - parti');
    expect(outputs).toEqual([
      join(folder, '01 - Caffè.flac'),
      join(folder, '02 - Rock_Pop_ Live_.flac'),
      join(folder, '03 - Traccia 3.flac'),
    ]);
    expect(outputs.map(durationOf).map((seconds) => Math.round(seconds * 10) / 10)).toEqual([3, 3, 3]);
    expect(codecsOf(outputs[1])).toEqual(['audio:flac']);
    expect(tagsOf(outputs[0])).toMatchObject({ title: 'Caffè', artist: 'Gruppo', album: 'Album è bello', track: '1/3' });
    expect(tagsOf(outputs[1])).toMatchObject({ title: 'Rock/Pop: Live?', artist: 'Ospite', track: '2/3' });
    expect(tagsOf(outputs[2]).title).toBeUndefined();
    expect(reports.some(([, message]) => message === 'Traccia 3 di 3')).toBe(true);
  });

  it.each([
    ['a point past the end', 'film.mp4', [50]],
    ['points at the ends only', 'film.mp4', [0, 5]],
    ['an unknown duration', 'grezzo.h264', [1]],
  ])('refuses cut points with %s before running ffmpeg', async (_, name, times) => {
    if (!existsSync(at('grezzo.h264'))) ffmpeg([...picture('64x48', 2), '-c:v', 'libx264', '-f', 'h264', at('grezzo.h264')]);
    const recorder = new RecordingTransport(driver);
    const outputDir = at(`fuori ${name} ${times.join(' ')}`);
    const split = splitFile(createSystemBridge(recorder), at(name), options({ mode: 'times', times, outputDir }), context());
    await expect(split).rejects.toThrow(/^Indica almeno un punto di taglio$/);
    expect(recorder.callsOf('ffmpeg_run')).toEqual([]);
  });

  it('leaves control characters, DEL and C1 ones too, out of CUE tags', async () => {
    const cueFile = at('cue', 'controlli.cue');
    const sheet = 'PERFORMER "Grup\u0007po\u007f"\nTITLE "Al\u001bbum\u0085"\nTRACK 01 AUDIO\n  TITLE "Uno\u0000Due\u009d"\n' +
      '  INDEX 01 00:00:00\nTRACK 02 AUDIO\n  PERFORMER "\u0000\u0081"\n  INDEX 01 00:04:00\n';
    writeFileSync(cueFile, sheet);
    const outputDir = at('cue', 'controlli');
    const outputs = await splitFile(bridge, at('disco.flac'), options({ mode: 'cue', cueFile, outputDir }), context());
    expect(outputs.map((path) => path.slice(outputDir.length + 1))).toEqual(['disco - parti/01 - Uno_Due_.flac', 'disco - parti/02 - Traccia 2.flac']);
    expect(tagsOf(outputs[0])).toMatchObject({ title: 'UnoDue', artist: 'Gruppo', album: 'Album', track: '1/2' });
    expect(tagsOf(outputs[1])).toMatchObject({ artist: 'Gruppo', album: 'Album', track: '2/2' });
  });

  it('leaves direction controls and zero-width characters out of track names, not out of tags', async () => {
    const cueFile = at('cue', 'nascosti.cue');
    writeFileSync(cueFile, 'TRACK 01 AUDIO\n  TITLE "abc\u202egpj.exe"\n  INDEX 01 00:00:00\n' +
      'TRACK 02 AUDIO\n  TITLE "\ufeffDue\u200b \u2067(live)\u2069"\n  INDEX 01 00:04:00\n');
    const outputDir = at('cue', 'nascosti');
    const outputs = await splitFile(bridge, at('disco.flac'), options({ mode: 'cue', cueFile, outputDir }), context());
    const folder = join(outputDir, 'disco - parti');
    expect(outputs).toEqual([join(folder, '01 - abcgpj.exe.flac'), join(folder, '02 - Due (live).flac')]);
    expect(readdirSync(folder).sort()).toEqual(['01 - abcgpj.exe.flac', '02 - Due (live).flac']);
    expect(tagsOf(outputs[0]).title).toBe('abc\u202egpj.exe');
  });

  const sheetOf = (count: number) =>
    Array.from({ length: count }, (_, k) => `TRACK ${String(k + 1).padStart(2, '0')} AUDIO\n  INDEX 01 00:00:${String(k % 75).padStart(2, '0')}\n`).join('');

  it('refuses a CUE sheet of more than 99 tracks before anything runs', async () => {
    const cueFile = at('cue', 'trecento.cue');
    writeFileSync(cueFile, sheetOf(300));
    const recorder = new RecordingTransport(driver);
    const outputDir = at('cue', 'trecento');
    const split = splitFile(createSystemBridge(recorder), at('disco.flac'), options({ mode: 'cue', cueFile, outputDir }), context());
    await expect(split).rejects.toThrow(/^Il file CUE contiene 300 tracce: un foglio CUE ne può avere al massimo 99$/);
    expect(recorder.callsOf('ffmpeg_run')).toEqual([]);
    expect(readdirSync(outputDir)).toEqual([]);
  });

  it('takes a CUE sheet of 99 tracks', async () => {
    const cueFile = at('cue', 'novantanove.cue');
    writeFileSync(cueFile, sheetOf(99));
    // Stopped as its second track ends: it was not refused.
    const split = splitFile(failingRun(2), at('disco.flac'), options({ mode: 'cue', cueFile, outputDir: at('cue', '99') }), context());
    await expect(split).rejects.toThrow('No space left on device');
    expect(readdirSync(at('cue', '99', 'disco - parti'))).toEqual(['01 - Traccia 1.flac']);
  });

  it('refuses a CUE file too large to be a sheet before reading it', async () => {
    const cueFile = at('cue', 'enorme.cue');
    writeFileSync(cueFile, '');
    truncateSync(cueFile, CUE_SIZE_LIMIT + 1024 * 1024);
    const recorder = new RecordingTransport(driver);
    const outputDir = at('cue', 'enorme');
    const split = splitFile(createSystemBridge(recorder), at('disco.flac'), options({ mode: 'cue', cueFile, outputDir }), context());
    await expect(split).rejects.toThrow(`${cueFile}: il file è troppo grande per un file CUE (5.0 MB, al massimo 4.0 MB)`);
    expect(recorder.callsOf('fs_read_bytes')).toEqual([]);
    expect(recorder.callsOf('ffmpeg_run')).toEqual([]);
  });

  /**
   * The real core, but ffmpeg run number `failing` (from 1) ends in a failure once it has written
   * its output, or, with `cancel`, is cancelled as it starts.
   */
  function failingRun(failing: number, cancel?: AbortController): SystemBridge {
    let runs = 0;
    return {
      ...bridge,
      ffmpeg: async (args, runOptions) => {
        const last = ++runs === failing;
        if (last) cancel?.abort();
        await bridge.ffmpeg(args, runOptions);
        if (last) throw new Error('No space left on device');
      },
    };
  }

  it.each([
    ['fails after writing track 3', () => {
      const runContext = context();
      return { core: failingRun(3), runContext, failure: 'No space left on device' };
    }],
    ['is cancelled as track 3 starts', () => {
      const controller = new AbortController();
      const runContext: RunContext = { signal: controller.signal, onProgress: () => undefined };
      return { core: failingRun(3, controller), runContext, failure: 'Annullato' };
    }],
  ])('a CUE split that %s keeps tracks 1 and 2 in their folder and nothing of track 3', async (name, make) => {
    const cueFile = at('cue', 'tre tracce.cue');
    writeFileSync(cueFile, SHEET);
    const outputDir = at('cue', name);
    const { core, runContext, failure } = make();
    await expect(splitFile(core, at('disco.flac'), options({ mode: 'cue', cueFile, outputDir }), runContext))
      .rejects.toThrow(failure);
    const folder = join(outputDir, 'disco - parti');
    expect(readdirSync(folder).sort()).toEqual(['01 - Caffè.flac', '02 - Rock_Pop_ Live_.flac']);
    for (const track of readdirSync(folder)) expect(Math.round(durationOf(join(folder, track)) * 10) / 10).toBe(3);
  });

  it('a split into parts that fails keeps the finished parts and removes the one being written', async () => {
    const outputDir = at('parti-fallite');
    await expect(splitFile(failingRun(1), at('film.mp4'), options({ segmentSeconds: 2, outputDir }), context()))
      .rejects.toThrow('No space left on device');
    expect(readdirSync(join(outputDir, 'film - parti'))).toEqual(['film_000.mp4', 'film_001.mp4']);
  });

  it('a split that fails takes its parts folder back, and leaves the source alone', async () => {
    const outputDir = at('vuoto');
    const cueFile = at('cue', 'vuoto.cue');
    writeFileSync(cueFile, 'REM niente\n');
    await expect(splitFile(bridge, at('disco.flac'), options({ mode: 'cue', cueFile, outputDir }), context()))
      .rejects.toThrow('Il file CUE non contiene tracce');
    await expect(splitFile(bridge, at('disco.flac'), options({ mode: 'times', times: [], outputDir }), context()))
      .rejects.toThrow('Indica almeno un punto di taglio');
    writeFileSync(at('rotto.mp4'), 'non è un video');
    await expect(splitFile(bridge, at('rotto.mp4'), options({ outputDir }), context())).rejects.toThrow(/./);
    expect(readdirSync(outputDir)).toEqual([]);
    expect(existsSync(at('disco.flac'))).toBe(true);
  });
});
