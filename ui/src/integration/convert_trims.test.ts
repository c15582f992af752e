// @vitest-environment node
// Trims checked against real files through the real core: starts that ffmpeg converts are never
// refused, whatever the headers say, and a start with nothing after it is refused before the
// conversion runs, also in a file without a duration.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import type { MediaInfo } from '../services/media_info';
import { builtinPresets } from '../services/presets/builtin_presets';
import type { PresetKind } from '../services/presets/conversion_preset';
import { defaultSettings, type ConversionSettings } from '../services/presets/conversion_settings';
import { probeFile } from '../services/probe';
import { DriverTransport, driverBuilt } from '../test/driver_transport';
import { caps } from '../test/linux_caps';
import { ffmpeg } from '../test/media_clips';
import { convertFile } from '../tools/convert/convert_file';
import { FRAME_PAST_END_TEXT, START_PAST_END_TEXT, trimProblem } from '../tools/convert/trim_problem';

let folder: string;
let transport: DriverTransport;
let bridge: SystemBridge;
const probes = new Map<string, MediaInfo>();

const file = (name: string) => join(folder, name);
const noise = (seconds: number) => ['-f', 'lavfi', '-i', `anoisesrc=d=${seconds}:a=0.8:r=44100,aformat=channel_layouts=stereo`];
const sine = (seconds: number, extra = '') => ['-f', 'lavfi', '-i', `sine=d=${seconds}:r=48000${extra}`];
const picture = (seconds: number) => ['-f', 'lavfi', '-i', `testsrc2=size=160x120:rate=25:duration=${seconds}`];
const x264 = ['-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p'];

/** The output's length as ffmpeg decodes it (an MP3's header may say otherwise). */
function decodedSeconds(path: string): number {
  const result = spawnSync('ffmpeg', ['-hide_banner', '-nostdin', '-i', path, '-f', 'null', '-', '-progress', 'pipe:1']);
  const times = [...result.stdout.toString().matchAll(/out_time_us=(\d+)/g)];
  return Number(times.at(-1)?.[1]) / 1e6;
}

function makeFiles(): void {
  // Three seconds of noise and 27 of silence as VBR without a Xing header: the prober estimates
  // the length from the loud start.
  ffmpeg([...noise(3), '-f', 'lavfi', '-i', 'anullsrc=r=44100:cl=stereo:d=27', '-filter_complex', '[0][1]concat=n=2:v=0:a=1',
    '-c:a', 'libmp3lame', '-q:a', '0', '-write_xing', '0', file('vbr30.mp3')]);
  // Two MP3s joined with cat: the first one's header covers only itself.
  ffmpeg([...sine(6, ':f=440'), '-c:a', 'libmp3lame', '-b:a', '128k', file('part1.mp3')]);
  ffmpeg([...noise(6), '-c:a', 'libmp3lame', '-q:a', '2', file('part2.mp3')]);
  writeFileSync(file('joined.mp3'), Buffer.concat([readFileSync(file('part1.mp3')), readFileSync(file('part2.mp3'))]));
  // Sound from 4.976 s of a 10 s MP4.
  ffmpeg([...picture(10), '-itsoffset', '4.976', ...sine(5.023), '-map', '0', '-map', '1', ...x264, '-c:a', 'aac', file('late_sound.mp4')]);
  // An MPEG-TS whose pictures (7 s, a key frame every second) start at 4.42 s, after 10 s of sound.
  ffmpeg([...sine(10), '-itsoffset', '4.42', ...picture(7), '-map', '0', '-map', '1', ...x264, '-g', '25', '-c:a', 'aac',
    file('late_video.ts')]);
  // One frame a second for 17 s, then 25 a second: the last frames begin at 17.40, 17.44, 17.48.
  ffmpeg([...picture(17.52), '-vf', "select='if(lt(t,17),not(mod(n,25)),1)'", '-fps_mode', 'vfr', ...x264, file('vfr.mp4')]);
  // A WebM written to a pipe has no duration and no index.
  const piped = spawnSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-nostdin', ...picture(5), ...sine(5),
    '-c:v', 'libvpx-vp9', '-deadline', 'realtime', '-c:a', 'libopus', '-f', 'webm', 'pipe:1'], { maxBuffer: 64 << 20 });
  if (piped.status !== 0) throw new Error(piped.stderr.toString());
  writeFileSync(file('piped.webm'), piped.stdout);
}

async function probed(name: string): Promise<MediaInfo> {
  const known = probes.get(name);
  if (known) return known;
  const info = await probeFile(bridge, file(name));
  probes.set(name, info);
  return info;
}

const trim = (start: number) => ({ trimStart: start, trimEnd: null, audioTrack: null });

function preset(id: string) {
  const found = builtinPresets.find((candidate) => candidate.id === id);
  if (!found) throw new Error(id);
  return found;
}

function settings(patch: Partial<ConversionSettings>): ConversionSettings {
  return { ...structuredClone({ ...defaultSettings }), ...patch } as ConversionSettings;
}

const context = () => ({ signal: new AbortController().signal, onProgress: () => undefined });

// Each file is made with ffmpeg first; the checks run ffmpeg through the core: slow on a busy machine.
describe.skipIf(!driverBuilt)('trims of real files', { timeout: 180_000 }, () => {
  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), 'morfanto-trims-'));
    makeFiles();
    transport = new DriverTransport({ XDG_DATA_HOME: join(folder, 'data') });
    bridge = createSystemBridge(transport);
  }, 300_000);

  afterAll(async () => {
    await transport?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it('the files are the ones meant: headers that say less (or nothing) than there is', async () => {
    // Every start of the rows below that must convert lies past the probed end.
    expect((await probed('vbr30.mp3')).duration).toBeLessThan(10);
    expect(decodedSeconds(file('vbr30.mp3'))).toBeGreaterThan(30);
    expect((await probed('joined.mp3')).duration).toBeLessThan(11.5);
    expect(decodedSeconds(file('joined.mp3'))).toBeGreaterThan(12);
    const late = await probed('late_sound.mp4');
    expect(late.streams[1]).toMatchObject({ type: 'audio' });
    expect(late.streams[1].startTime).toBeGreaterThan(4.9);
    expect(late.streams[1].duration).toBeLessThan(5.1);
    const ts = await probed('late_video.ts');
    expect(ts.streams[1]).toMatchObject({ type: 'video', duration: 7 });
    expect((await probed('vfr.mp4')).streams[0].fps).toBeLessThan(2);
    expect((await probed('piped.webm')).duration).toBeUndefined();
  });

  // [file, preset kind, start, the refusal or null]
  const rows: [string, PresetKind, number, string | null][] = [
    ['vbr30.mp3', 'audio', 10, null],
    ['vbr30.mp3', 'audio', 29.5, null],
    ['vbr30.mp3', 'remux', 20, null],
    ['vbr30.mp3', 'audio', 31, START_PAST_END_TEXT],
    ['joined.mp3', 'audio', 11.5, null],
    ['joined.mp3', 'audio', 12.5, START_PAST_END_TEXT],
    ['late_sound.mp4', 'audio', 5.5, null],
    ['late_sound.mp4', 'audio', 9.9, null],
    ['late_sound.mp4', 'audio', 10.5, START_PAST_END_TEXT],
    ['late_sound.mp4', 'video', 10.5, START_PAST_END_TEXT],
    ['late_video.ts', 'video', 7, null],
    ['late_video.ts', 'gif', 10, null],
    ['late_video.ts', 'video', 12, START_PAST_END_TEXT],
    ['late_video.ts', 'audio', 9, null],
    ['vfr.mp4', 'video', 17.4, null],
    ['vfr.mp4', 'frames', 17.45, null],
    ['vfr.mp4', 'image', 17.45, null],
    ['vfr.mp4', 'video', 17.5, START_PAST_END_TEXT],
    ['vfr.mp4', 'image', 18, FRAME_PAST_END_TEXT],
    ['piped.webm', 'video', 3, null],
    ['piped.webm', 'video', 100, START_PAST_END_TEXT],
    ['piped.webm', 'audio', 100, START_PAST_END_TEXT],
  ];
  it.each(rows)('%s, a %s preset from %s s: %j', async (name, kind, start, expected) => {
    expect(await trimProblem(bridge, await probed(name), trim(start), kind)).toBe(expected);
  });

  it('the settings panel, which trusts the probe well inside a file, never refuses what the engine takes', async () => {
    for (const [name, kind, start, expected] of rows) {
      const panel = await trimProblem(bridge, await probed(name), trim(start), kind, { probeFirst: true });
      if (expected === null) expect(panel, `${name} ${kind} ${start}`).toBeNull();
    }
  });

  it('a VBR MP3 from 10 s converts the 20 s after it', async () => {
    const [output] = await convertFile(bridge, file('vbr30.mp3'), settings({ presetId: 'mp3', trimStart: 10 }), preset('mp3'), caps, context());
    expect(output).toBe(file('vbr30 (1).mp3'));
    expect(decodedSeconds(output)).toBeGreaterThan(19.5);
  });

  it('AV1 from 100 s of a WebM without a duration fails at once and writes nothing', async () => {
    const before = readdirSync(folder);
    await expect(
      convertFile(bridge, file('piped.webm'), settings({ presetId: 'mp4-av1', trimStart: 100 }), preset('mp4-av1'), caps, context()),
    ).rejects.toThrow(START_PAST_END_TEXT);
    expect(readdirSync(folder)).toEqual(before);
    expect(existsSync(file('piped.mp4'))).toBe(false);
  });
});
