// @vitest-environment node
// "Unisci" for real: clips made here, merged by the real core and ffmpeg, outputs read back with
// ffprobe. The core's temporary folder points into the test's folder, so what a merge leaves
// behind there can be seen.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CancelError } from '../bridge/errors';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import type { RunContext } from '../queue/job_types';
import { DriverTransport, driverBuilt } from '../test/driver_transport';
import { codecsOf, durationOf, ffmpeg, ffprobe, h264, picture, tone } from '../test/media_clips';
import { RecordingTransport } from '../test/recording_transport';
import { mergeFiles } from '../tools/merge/merge_files';

let work: string;
let temp: string;
let driver: DriverTransport;

const at = (name: string) => join(work, name);

function context(onProgress: RunContext['onProgress'] = () => undefined, signal = new AbortController().signal): RunContext {
  return { signal, onProgress };
}

function recorded(): { core: RecordingTransport; bridge: SystemBridge } {
  const core = new RecordingTransport(driver);
  return { core, bridge: createSystemBridge(core) };
}

const ffmpegArgs = (core: RecordingTransport) => core.callsOf('ffmpeg_run').map((call) => call.args.args as string[]);

describe.skipIf(!driverBuilt)('merging through the real core', { timeout: 240_000 }, () => {
  beforeAll(() => {
    work = mkdtempSync(join(tmpdir(), 'morfanto-merge-'));
    temp = join(work, 'tmp');
    mkdirSync(temp);
    driver = new DriverTransport({ TMPDIR: temp, XDG_DATA_HOME: join(work, 'data') });
    const clip = (name: string, size: string, seconds: number, rate = 30) =>
      ffmpeg([...picture(size, seconds, rate), ...tone(seconds), ...h264(), '-c:a', 'aac', '-ac', '2', at(name)]);
    clip('a.mp4', '320x240', 1);
    clip('b.mp4', '320x240', 2);
    clip('large.mp4', '640x360', 1, 25);
    ffmpeg([...picture('160x120', 1, 24), ...h264(), '-an', at('silent.mkv')]);
    ffmpeg([...tone(1.5, 660), '-c:a', 'libmp3lame', at('voice.mp3')]);
  }, 300_000);

  afterAll(async () => {
    await driver?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it('copies the streams through a list when asked, and never replaces the chosen file', async () => {
    writeFileSync(at('out.mp4'), 'già qui');
    const { core, bridge } = recorded();
    const reports: number[] = [];
    const outputs = await mergeFiles(bridge, { files: [at('a.mp4'), at('b.mp4')], output: at('out.mp4'), reencode: false },
      context((fraction) => reports.push(fraction)));
    expect(outputs).toEqual([at('out (1).mp4')]);
    expect(readFileSync(at('out.mp4'), 'utf8')).toBe('già qui');
    expect(durationOf(outputs[0])).toBeCloseTo(3, 1);
    expect(codecsOf(outputs[0])).toEqual(['video:h264', 'audio:aac']);
    const [args] = ffmpegArgs(core);
    expect(args).toEqual(expect.arrayContaining(['-f', 'concat', '-c', 'copy', '-movflags', '+faststart']));
    expect(reports.at(-1)).toBe(1);
    // The list's temporary folder is gone.
    expect(readdirSync(temp)).toEqual([]);
  });

  it('re-encodes files of different sizes, rates and streams into one frame size', async () => {
    const files = [at('large.mp4'), at('silent.mkv'), at('voice.mp3'), at('a.mp4')];
    const outputs = await mergeFiles(createSystemBridge(driver), { files, output: at('misto.mkv'), reencode: true }, context());
    const probed = ffprobe(outputs[0]);
    expect(probed.streams.map((s) => `${s.codec_type}:${s.codec_name}`)).toEqual(['video:h264', 'audio:aac']);
    expect(probed.streams[0]).toMatchObject({ width: 640, height: 360 });
    // 1 + 1 + 1.5 + 1 seconds, the sound file under a black picture.
    expect(Number(probed.format.duration)).toBeGreaterThan(4.3);
    expect(Number(probed.format.duration)).toBeLessThan(4.8);
  });

  it('merges sound alone into an audio-only format', async () => {
    const outputs = await mergeFiles(createSystemBridge(driver), { files: [at('voice.mp3'), at('a.mp4')], output: at('voce.m4a'), reencode: true }, context());
    expect(codecsOf(outputs[0])).toEqual(['audio:aac']);
    expect(durationOf(outputs[0])).toBeCloseTo(2.5, 1);
  });

  it('re-encodes into WebM with VP9 and Opus', async () => {
    const outputs = await mergeFiles(createSystemBridge(driver), { files: [at('a.mp4'), at('large.mp4')], output: at('web.webm'), reencode: true }, context());
    expect(codecsOf(outputs[0])).toEqual(['video:vp9', 'audio:opus']);
    expect(durationOf(outputs[0])).toBeCloseTo(2, 0);
  });

  it.each([
    ['an apostrophe, a quote and a backslash, through the list', `it's "a" \\ b.mp4`, true],
    ['a line break, through the filter graph', 'riga\nnuova.mp4', false],
    // Were the list breakable, b.mp4 would be merged twice.
    ['a line that looks like a directive', "x'\nfile 'b.mp4'\nfine.mp4", false],
  ])('merges a file whose name holds %s', async (_, name, listed) => {
    const strange = at(name);
    ffmpeg(['-i', at('a.mp4'), '-c', 'copy', strange]);
    const { core, bridge } = recorded();
    const outputs = await mergeFiles(bridge, { files: [strange, at('b.mp4')], output: at('strano.mp4'), reencode: false }, context());
    expect(durationOf(outputs[0])).toBeCloseTo(3, 1);
    expect(codecsOf(outputs[0])).toEqual(['video:h264', 'audio:aac']);
    const [args] = ffmpegArgs(core);
    expect(args.includes('concat')).toBe(listed);
    expect(args.includes('-filter_complex')).toBe(!listed);
  });

  it('a failed merge removes its output and keeps what was there before', async () => {
    writeFileSync(at('rotto.mp4'), 'non è un video');
    writeFileSync(at('fallita.mp4'), 'di prima');
    const run = mergeFiles(createSystemBridge(driver), { files: [at('a.mp4'), at('rotto.mp4')], output: at('fallita.mp4'), reencode: true }, context());
    await expect(run).rejects.toThrow(/./);
    expect(existsSync(at('fallita (1).mp4'))).toBe(false);
    expect(readFileSync(at('fallita.mp4'), 'utf8')).toBe('di prima');
  });

  it('a cancelled merge ends as cancelled and leaves no output', async () => {
    const long = at('lungo.mp4');
    ffmpeg([...picture('1280x720', 20), ...tone(20), '-c:v', 'libx264', '-preset', 'ultrafast', '-c:a', 'aac', long]);
    const controller = new AbortController();
    // Cancelled once ffmpeg has reported progress: it is running and has written part of the file.
    const run = mergeFiles(createSystemBridge(driver), { files: [long, long], output: at('annullata.mkv'), reencode: true },
      context((fraction) => { if (fraction > 0) controller.abort(); }, controller.signal));
    await expect(run).rejects.toBeInstanceOf(CancelError);
    expect(existsSync(at('annullata.mkv'))).toBe(false);
  });

  it('refuses fewer than two files', async () => {
    await expect(mergeFiles(createSystemBridge(driver), { files: [at('a.mp4')], output: at('x.mp4'), reencode: false }, context()))
      .rejects.toThrow('Servono almeno due file da unire');
  });
});
