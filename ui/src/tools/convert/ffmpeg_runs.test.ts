// @vitest-environment node
// Conversions run for real with Debian's ffmpeg on clips made here; every output is checked with
// ffprobe. The commands go to the real core (build/bin/morfanto-driver); without a built driver
// these tests are skipped. Slower than the other front-end tests: each case encodes a clip of a
// few seconds.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { CancelError } from '../../bridge/errors';
import { createSystemBridge } from '../../bridge/system_bridge';
import { caps } from '../../test/linux_caps';
import { builtinPresets } from '../../services/presets/builtin_presets';
import { defaultSettings, type ConversionSettings } from '../../services/presets/conversion_settings';
import { createJobQueue } from '../../queue/job_queue';
import { capabilitiesLoader } from '../../services/capabilities';
import { createDataFiles } from '../../services/data_files';
import { pendingEngines } from '../../services/engines';
import { createServiceLayer } from '../../services/service_layer';
import { createAppStore } from '../../store/app_store';
import { conversionEngines } from './conversion_engines';
import { convertFile } from './convert_file';
import { DriverTransport, driverBuilt } from '../../test/driver_transport';
import { RecordingTransport } from '../../test/recording_transport';

const TIMEOUT = 120_000;
// Making the clips takes a while on a busy machine.
const SETUP_TIMEOUT = 300_000;

let work: string;
let sources: string;
let driver: DriverTransport;

/** The core's commands for one conversion, recorded. */
function newCore(): RecordingTransport {
  return new RecordingTransport(driver);
}

function ffmpeg(args: string[]): void {
  const result = spawnSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', ...args]);
  if (result.status !== 0) throw new Error(result.stderr.toString());
}

interface Probed {
  streams: { codec_name: string; codec_type: string; width?: number; height?: number; channels?: number; codec_tag_string?: string; pix_fmt?: string }[];
  format: { duration?: string; format_name: string };
}

function ffprobe(path: string): Probed {
  const result = spawnSync('ffprobe', ['-v', 'error', '-print_format', 'json', '-show_format', '-show_streams', path]);
  if (result.status !== 0) throw new Error(result.stderr.toString());
  return JSON.parse(result.stdout.toString());
}

function codecs(probed: Probed): string[] {
  return probed.streams.map((stream) => `${stream.codec_type}:${stream.codec_name}`);
}

function duration(probed: Probed): number {
  return Number(probed.format.duration);
}

const clip = (name: string) => join(sources, name);

beforeAll(() => {
  if (!driverBuilt) return;
  work = mkdtempSync(join(tmpdir(), 'morfanto-runs-'));
  // The core's data folder stays inside the test's folder.
  driver = new DriverTransport({ XDG_DATA_HOME: join(work, 'data') });
  sources = join(work, 'sorgenti');
  mkdirSync(sources);
  const picture = (size: string, seconds: number) => ['-f', 'lavfi', '-i', `testsrc2=size=${size}:rate=25:duration=${seconds}`];
  const tone = (seconds: number, extra = '') => ['-f', 'lavfi', '-i', `sine=frequency=440:sample_rate=44100:duration=${seconds}${extra}`];
  ffmpeg([...picture('320x240', 3), ...tone(3), '-ac', '2', '-c:v', 'libx264', '-preset', 'ultrafast', '-c:a', 'aac', clip('clip.mov')]);
  ffmpeg([...picture('321x241', 2), ...tone(2), '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv444p', '-c:a', 'aac', clip('odd.mkv')]);
  writeFileSync(clip('subs.srt'), '1\n00:00:00,000 --> 00:00:01,500\nCiao\n\n2\n00:00:01,500 --> 00:00:02,500\nMondo\n');
  ffmpeg([...picture('320x240', 2), '-i', clip('subs.srt'), ...tone(2), '-map', '0', '-map', '1', '-map', '2',
    '-c:v', 'libx264', '-preset', 'ultrafast', '-c:s', 'mov_text', '-c:a', 'aac', clip('movtext.mp4')]);
  ffmpeg([...picture('320x240', 2), ...tone(2), '-c:v', 'libx264', '-preset', 'ultrafast', '-c:a', 'flac', '-strict', '-2', clip('flac.mp4')]);
  ffmpeg([...picture('320x240', 2), ...tone(2), '-af', 'aformat=channel_layouts=5.1(side)', '-c:v', 'libx264', '-preset', 'ultrafast', '-c:a', 'ac3', clip('surround.mkv')]);
  // AAC's priming delay puts the first picture of this Matroska file 23 ms after its first sound.
  ffmpeg([...picture('320x240', 2), ...tone(2), '-c:v', 'libx264', '-preset', 'ultrafast', '-c:a', 'aac', clip('late.mkv')]);
  ffmpeg(['-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=8000:duration=45', '-c:a', 'pcm_s16le', clip('long.wav')]);
  ffmpeg([...picture('320x240', 60), '-c:v', 'libx264', '-preset', 'ultrafast', clip('long.mp4')]);
}, SETUP_TIMEOUT);

afterAll(async () => {
  if (!driverBuilt) return;
  await driver.close();
  rmSync(work, { recursive: true, force: true });
});

function preset(id: string) {
  const found = builtinPresets.find((candidate) => candidate.id === id);
  if (!found) throw new Error(id);
  return found;
}

interface Run {
  outputs: string[];
  reports: [number, string | undefined][];
  core: RecordingTransport;
}

async function convert(
  source: string,
  presetId: string,
  patch: Partial<ConversionSettings> = {},
  controller = new AbortController(),
  onReport?: () => void,
  core = newCore(),
): Promise<Run> {
  const bridge = createSystemBridge(core);
  const reports: [number, string | undefined][] = [];
  const settings = { ...structuredClone({ ...defaultSettings }), outputDir: join(work, 'uscite'), ...patch } as ConversionSettings;
  const outputs = await convertFile(bridge, source, settings, preset(presetId), caps, {
    signal: controller.signal,
    onProgress: (fraction, message) => {
      reports.push([fraction, message]);
      onReport?.();
    },
  });
  for (const made of core.tempDirs()) expect(existsSync(made)).toBe(false);
  return { outputs, reports, core };
}

const out = (name: string) => join(work, 'uscite', name);

describe.skipIf(!driverBuilt)('video presets', () => {
  it('MP4 (H.264): H.264 in 4:2:0 with AAC, full length, progress to 1', async () => {
    const run = await convert(clip('clip.mov'), 'mp4-h264');
    expect(run.outputs).toEqual([out('clip.mp4')]);
    const probed = ffprobe(out('clip.mp4'));
    expect(codecs(probed)).toEqual(['video:h264', 'audio:aac']);
    expect(probed.streams[0].pix_fmt).toBe('yuv420p');
    expect(duration(probed)).toBeCloseTo(3, 0);
    expect(run.reports.at(-1)).toEqual([1, undefined]);
  }, TIMEOUT);

  it('MP4 (HEVC) is tagged hvc1', async () => {
    const run = await convert(clip('clip.mov'), 'mp4-hevc', { resolution: '720' });
    const probed = ffprobe(run.outputs[0]);
    expect(codecs(probed)).toEqual(['video:hevc', 'audio:aac']);
    expect(probed.streams[0].codec_tag_string).toBe('hvc1');
    // A bound above the source never enlarges it.
    expect([probed.streams[0].width, probed.streams[0].height]).toEqual([320, 240]);
  }, TIMEOUT);

  it('WebM (VP9) with Opus, trimmed and twice as fast', async () => {
    const run = await convert(clip('clip.mov'), 'webm-vp9', { trimStart: 0.5, trimEnd: 2.5, speed: 2 });
    const probed = ffprobe(run.outputs[0]);
    expect(codecs(probed)).toEqual(['video:vp9', 'audio:opus']);
    expect(duration(probed)).toBeGreaterThan(0.8);
    expect(duration(probed)).toBeLessThan(1.3);
  }, TIMEOUT);

  it('a size target runs two passes and keeps below the size', async () => {
    const run = await convert(clip('clip.mov'), 'mp4-h264', { targetSizeMB: 0.25, audioBitrate: 64 });
    const output = run.outputs[0];
    expect(codecs(ffprobe(output))).toEqual(['video:h264', 'audio:aac']);
    expect(statSync(output).size).toBeLessThan(0.25 * 1024 * 1024 * 1.1);
    const messages = new Set(run.reports.map(([, message]) => message));
    expect(messages).toEqual(new Set(['Passata 1 di 2', 'Passata 2 di 2']));
    expect(run.reports).toContainEqual([0.5, 'Passata 1 di 2']);
    expect(run.reports.at(-1)).toEqual([1, 'Passata 2 di 2']);
  }, TIMEOUT);

  it('a size target from a file whose picture starts after its sound makes the same frames in both passes', async () => {
    // Into MP4 ffmpeg fills the late start with a repeated frame; the first pass must count it too.
    for (const id of ['mp4-h264', 'mkv-h264']) {
      const run = await convert(clip('late.mkv'), id, { targetSizeMB: 0.2 });
      expect(codecs(ffprobe(run.outputs[0]))).toEqual(['video:h264', 'audio:aac']);
    }
  }, TIMEOUT);

  it('an odd-sized source is cut to an even size for H.264, HEVC and AV1', async () => {
    for (const id of ['mp4-h264', 'mp4-hevc', 'mp4-av1']) {
      const run = await convert(clip('odd.mkv'), id);
      const video = ffprobe(run.outputs[0]).streams[0];
      expect([video.width, video.height]).toEqual([320, 240]);
    }
  }, TIMEOUT);

  it('mov_text subtitles of an MP4 reach an MKV as SubRip', async () => {
    const run = await convert(clip('movtext.mp4'), 'mkv-h264');
    expect(run.outputs).toEqual([out('movtext.mkv')]);
    expect(codecs(ffprobe(run.outputs[0]))).toEqual(['video:h264', 'audio:aac', 'subtitle:subrip']);
  }, TIMEOUT);

  it('5.1(side) audio becomes six-channel Opus and two-channel WMA', async () => {
    const webm = ffprobe((await convert(clip('surround.mkv'), 'webm-vp9')).outputs[0]).streams[1];
    expect([webm.codec_name, webm.channels]).toEqual(['opus', 6]);
    const wmv = ffprobe((await convert(clip('surround.mkv'), 'wmv')).outputs[0]).streams[1];
    expect([wmv.codec_name, wmv.channels]).toEqual(['wmav2', 2]);
  }, TIMEOUT);
});

describe.skipIf(!driverBuilt)('other kinds', () => {
  it('animated GIF at 480 pixels wide', async () => {
    const run = await convert(clip('clip.mov'), 'gif');
    const probed = ffprobe(run.outputs[0]);
    expect(codecs(probed)).toEqual(['video:gif']);
    expect(probed.streams[0].width).toBe(480);
  }, TIMEOUT);

  it('MP3 from 0.5 s to 2.5 s at speed 2 lasts one second', async () => {
    const run = await convert(clip('clip.mov'), 'mp3', { trimStart: 0.5, trimEnd: 2.5, speed: 2, volume: 0.5 });
    expect(run.outputs).toEqual([out('clip.mp3')]);
    const probed = ffprobe(run.outputs[0]);
    expect(codecs(probed)).toEqual(['audio:mp3']);
    expect(duration(probed)).toBeGreaterThan(0.9);
    expect(duration(probed)).toBeLessThan(1.15);
  }, TIMEOUT);

  it('a ringtone stops at 40 seconds', async () => {
    const run = await convert(clip('long.wav'), 'ringtone');
    expect(run.outputs).toEqual([out('long.m4r')]);
    const probed = ffprobe(run.outputs[0]);
    expect(codecs(probed)).toEqual(['audio:aac']);
    expect(duration(probed)).toBeCloseTo(40, 0);
  }, TIMEOUT);

  it('frames: one PNG a second into the frames folder', async () => {
    const run = await convert(clip('clip.mov'), 'frames');
    const folder = out('clip - fotogrammi');
    expect(run.outputs).toEqual([folder]);
    expect(readdirSync(folder).sort()).toEqual(['clip_0001.png', 'clip_0002.png', 'clip_0003.png']);
    expect(codecs(ffprobe(join(folder, 'clip_0001.png')))).toEqual(['video:png']);
  }, TIMEOUT);

  it('HLS: a playlist and its segments', async () => {
    const run = await convert(clip('clip.mov'), 'hls');
    const folder = out('clip - HLS');
    expect(run.outputs).toEqual([join(folder, 'index.m3u8')]);
    expect(readdirSync(folder).sort()).toEqual(['index.m3u8', 'segment_000.ts']);
    const probed = ffprobe(join(folder, 'index.m3u8'));
    expect(codecs(probed)).toEqual(['video:h264', 'audio:aac']);
    expect(duration(probed)).toBeCloseTo(3, 0);
  }, TIMEOUT);

  it('remux copies the streams into the same container', async () => {
    const run = await convert(clip('clip.mov'), 'remux');
    expect(run.outputs).toEqual([out('clip (riparato).mov')]);
    const probed = ffprobe(run.outputs[0]);
    expect(codecs(probed)).toEqual(['video:h264', 'audio:aac']);
    expect(duration(probed)).toBeCloseTo(3, 0);
  }, TIMEOUT);

  it('remux copies FLAC into MP4', async () => {
    const run = await convert(clip('flac.mp4'), 'remux');
    expect(run.outputs).toEqual([out('flac (riparato).mp4')]);
    expect(codecs(ffprobe(run.outputs[0]))).toEqual(['video:h264', 'audio:flac']);
  }, TIMEOUT);
});

describe.skipIf(!driverBuilt)('names that ffmpeg could misread', () => {
  it('"%" in the source name stays literal in frames and HLS', async () => {
    const source = clip('50% off.mov');
    ffmpeg(['-i', clip('clip.mov'), '-t', '2', '-c', 'copy', source]);
    const frames = await convert(source, 'frames');
    expect(readdirSync(frames.outputs[0]).sort()).toEqual(['50% off_0001.png', '50% off_0002.png']);
    const hls = await convert(source, 'hls');
    expect(readdirSync(out('50% off - HLS')).sort()).toEqual(['index.m3u8', 'segment_000.ts']);
    expect(hls.outputs).toEqual([join(out('50% off - HLS'), 'index.m3u8')]);
  }, TIMEOUT);

  it('a "%d" in the name: frames keep it, HLS refuses before running', async () => {
    const source = clip('n%3d.mov');
    ffmpeg(['-i', clip('clip.mov'), '-t', '1', '-c', 'copy', source]);
    const frames = await convert(source, 'frames');
    expect(readdirSync(frames.outputs[0])).toEqual(['n%3d_0001.png']);
    const core = newCore();
    await expect(convert(source, 'hls', {}, undefined, undefined, core)).rejects.toThrow('Il percorso della cartella HLS');
    expect(core.callsOf('ffmpeg_run')).toEqual([]);
  }, TIMEOUT);

  it('LUT and burned subtitle paths with quotes, colons, brackets and backslashes', async () => {
    const odd = join(work, "it's: [x],y;z\\w");
    mkdirSync(odd);
    // A table that paints every pixel pure red: proof that the file was read.
    const red = Array.from({ length: 8 }, () => '1 0 0').join('\n');
    writeFileSync(join(odd, 'rosso, vivo.cube'), `LUT_3D_SIZE 2\n${red}\n`);
    writeFileSync(join(odd, "sub'titoli.srt"), '1\n00:00:00,000 --> 00:00:02,000\nCiao\n');
    const run = await convert(clip('clip.mov'), 'mp4-h264', {
      lutFile: join(odd, 'rosso, vivo.cube'),
      subtitleFile: join(odd, "sub'titoli.srt"),
      subtitleMode: 'burn',
      trimStart: 1,
    });
    expect(codecs(ffprobe(run.outputs[0]))).toEqual(['video:h264', 'audio:aac']);
    const pixel = spawnSync('ffmpeg', ['-v', 'error', '-i', run.outputs[0], '-frames:v', '1', '-vf', 'crop=16:16:100:100', '-f', 'rawvideo', '-pix_fmt', 'rgb24', 'pipe:1']);
    const [r, g, b] = [...pixel.stdout];
    expect(r).toBeGreaterThan(200);
    expect(g + b).toBeLessThan(60);
  }, TIMEOUT);
});

describe.skipIf(!driverBuilt)('failure and cancellation', () => {
  it('a failing pass reports ffmpeg\'s text and leaves no output', async () => {
    const core = newCore();
    const failure = convert(clip('clip.mov'), 'opus', { sampleRate: 44100 }, undefined, undefined, core);
    await expect(failure).rejects.toThrow(/44100/);
    expect(existsSync(out('clip.opus'))).toBe(false);
    expect(core.tempDirs()).toHaveLength(1);
    expect(existsSync(core.tempDirs()[0])).toBe(false);
  }, TIMEOUT);

  it('a stopped conversion is cancelled and leaves no partial output', async () => {
    const controller = new AbortController();
    const core = newCore();
    // Stopped at its first progress report.
    const running = convert(clip('long.mp4'), 'mp4-hevc', { outputDir: join(work, 'fermate') }, controller, () => controller.abort(), core);
    await expect(running).rejects.toBeInstanceOf(CancelError);
    expect(core.callsOf('kill_process')).toHaveLength(1);
    expect(readdirSync(join(work, 'fermate'))).toEqual([]);
    expect(existsSync(core.tempDirs()[0])).toBe(false);
  }, TIMEOUT);
});

describe.skipIf(!driverBuilt)('the queue, store and engine over the core', () => {
  function startApp() {
    const bridge = createSystemBridge(newCore());
    const services = createServiceLayer({
      bridge: () => bridge,
      dialogs: () => ({ openDialog: async () => null, saveDialog: async () => null }),
      queue: createJobQueue(),
      caps: capabilitiesLoader(() => bridge),
      engines: { ...pendingEngines, ...conversionEngines(() => bridge) },
      dataFiles: createDataFiles(() => bridge),
    });
    const store = createAppStore(services);
    // The first step of the store's start; the data files are left alone.
    services.onJob(store.updateJob);
    return { services, store };
  }

  it('converts an added clip with the default video preset to a playable MP4', async () => {
    const { store } = startApp();
    const folder = join(work, 'coda');
    const [item] = await store.addFiles([clip('clip.mov')]);
    expect(item.settings.presetId).toBe('mp4-h264');
    store.patchItems([item.id], { outputDir: folder });
    store.startItem(item.id);
    const job = () => store.getState().items[0].job;
    await vi.waitFor(() => expect(job()?.status).toBe('done'), { timeout: 60_000, interval: 50 });
    expect(job()).toMatchObject({ progress: 1, outputs: [join(folder, 'clip.mp4')] });
    const probed = ffprobe(join(folder, 'clip.mp4'));
    expect(codecs(probed)).toEqual(['video:h264', 'audio:aac']);
    expect(duration(probed)).toBeCloseTo(3, 0);
  }, TIMEOUT);

  it('a long conversion stopped while running shows cancelled and leaves no partial output', async () => {
    const { store, services } = startApp();
    const folder = join(work, 'interrotta');
    const [item] = await store.addFiles([clip('long.mp4')]);
    store.changePreset([item.id], 'mp4-hevc');
    store.patchItems([item.id], { outputDir: folder });
    store.startItem(item.id);
    const job = () => store.getState().items[0].job;
    await vi.waitFor(() => expect(job()?.progress).toBeGreaterThan(0), { timeout: 60_000, interval: 20 });
    expect(job()?.status).toBe('running');
    services.cancel(job()!.id);
    await vi.waitFor(() => expect(job()?.status).toBe('canceled'), { timeout: 60_000, interval: 50 });
    expect(readdirSync(folder)).toEqual([]);
  }, TIMEOUT);
});
