// @vitest-environment node
// Tools writing onto a full disk, for real: the driver and its ffmpeg run under a file-size limit
// (writes past it fail with "File too large", as on a full disk). ffmpeg 5.1 reports nothing when
// its HLS muxer or "-dump_attachment" cannot write; every job must still fail, naming the file,
// and leave only whole files behind.
import { randomBytes } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import type { RunContext } from '../queue/job_types';
import { builtinPresets } from '../services/presets/builtin_presets';
import { defaultSettings, type ConversionSettings } from '../services/presets/conversion_settings';
import { DriverTransport, driverBuilt } from '../test/driver_transport';
import { caps } from '../test/linux_caps';
import { codecsOf, ffmpeg, ffprobe, tone } from '../test/media_clips';
import { convertFile } from '../tools/convert/convert_file';
import { extractStreams } from '../tools/extract/extract_streams';
import { splitFile } from '../tools/split/split_file';

let work: string;
const drivers: DriverTransport[] = [];
const at = (...names: string[]) => join(work, ...names);

/** A bridge to a driver whose writes stop at `limit` bytes a file. */
function limitedCore(limit: number, environment: Record<string, string> = {}): SystemBridge {
  const driver = new DriverTransport({ XDG_DATA_HOME: at('data'), ...environment }, { fileSizeLimit: limit });
  drivers.push(driver);
  return createSystemBridge(driver);
}

const context = (): RunContext => ({ signal: new AbortController().signal, onProgress: () => undefined });

function settings(patch: Partial<ConversionSettings> = {}): ConversionSettings {
  return { ...structuredClone({ ...defaultSettings }), ...patch } as ConversionSettings;
}

function preset(id: string) {
  const found = builtinPresets.find((candidate) => candidate.id === id);
  if (!found) throw new Error(id);
  return found;
}

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// A font far larger than the limit of its test; random, so nothing can shrink it.
const FONT = randomBytes(300_000);

describe.skipIf(!driverBuilt)('tools on a full disk, through the real core', { timeout: 240_000 }, () => {
  beforeAll(() => {
    work = mkdtempSync(join(tmpdir(), 'morfanto-pieno-'));
    // A plain first second, then noise: whatever comes of the first second is small, of the
    // second large. Key frames every second, for parts cut without re-encoding.
    ffmpeg(['-f', 'lavfi', '-i', "testsrc2=size=320x240:rate=25:duration=2,noise=alls=100:allf=t:enable='gte(t,1)'",
      ...tone(2), '-c:v', 'libx264', '-preset', 'ultrafast', '-crf', '18', '-g', '25', '-c:a', 'aac', at('misto.mp4')]);
    writeFileSync(at('carattere.ttf'), FONT);
    ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=size=64x48:rate=5:duration=1', '-c:v', 'libx264', '-attach', at('carattere.ttf'),
      '-metadata:s:t', 'mimetype=font/ttf', at('con font.mkv')]);
  }, 300_000);

  afterAll(async () => {
    for (const driver of drivers) await driver.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it.each([
    ['in the C locale', {}],
    ['in the Italian locale', { LANG: 'it_IT.UTF-8', LC_ALL: 'it_IT.UTF-8' }],
  ])('HLS with a segment cut by the full disk fails naming it, %s, and leaves no cut file', async (locale, environment) => {
    // 200000 bytes are not whole 188-byte packets: the segment is cut inside one.
    const core = limitedCore(200_000, environment);
    const outputDir = at(`hls ${locale}`);
    const job = convertFile(core, at('misto.mp4'), settings({ outputDir }), preset('hls'), caps, context());
    const folder = join(outputDir, 'misto - HLS');
    await expect(job).rejects.toThrow(
      new RegExp(`^File incompleto: ${escaped(folder)}/segment_000\\.ts \\(tagliato a 200000 byte\\): .+ \\(os error 27\\)$`),
    );
    expect(readdirSync(folder)).toEqual([]);
  });

  it('HLS that fits the disk passes the check, every segment whole', async () => {
    const core = limitedCore(50_000_000);
    const [playlist] = await convertFile(core, at('misto.mp4'), settings({ outputDir: at('hls intero') }), preset('hls'), caps, context());
    expect(readFileSync(playlist, 'utf8').trimEnd().endsWith('#EXT-X-ENDLIST')).toBe(true);
    expect(readdirSync(join(at('hls intero'), 'misto - HLS')).sort()).toEqual(['index.m3u8', 'segment_000.ts']);
  });

  it('an attachment cut by the full disk fails naming it, and is not left', async () => {
    const core = limitedCore(100_000);
    const outputDir = at('allegato');
    const job = extractStreams(core, { file: at('con font.mkv'), streamIndexes: [1], outputDir }, context());
    await expect(job).rejects.toThrow(
      new RegExp(`^File incompleto: ${escaped(join(outputDir, 'carattere.ttf'))} \\(100000 byte scritti su 300000\\): .+ \\(os error 27\\)$`),
    );
    expect(readdirSync(outputDir)).toEqual([]);
  });

  it('an attachment that fits is saved whole', async () => {
    const core = limitedCore(1_000_000);
    const [font] = await extractStreams(core, { file: at('con font.mkv'), streamIndexes: [1], outputDir: at('allegato intero') }, context());
    expect(readFileSync(font).equals(FONT)).toBe(true);
  });

  it.each([
    ['PNG', 'frames', 100_000, 'misto_0001.png'],
    ['JPEG', 'frames-jpg', 30_000, 'misto_0001.jpg'],
  ])('%s frames on a full disk: the job fails, the whole frame stays, the cut one goes', async (_, presetId, limit, whole) => {
    const core = limitedCore(limit);
    const outputDir = at(`fotogrammi ${presetId}`);
    const job = convertFile(core, at('misto.mp4'), settings({ outputDir }), preset(presetId), caps, context());
    await expect(job).rejects.toThrow(/File too large$/);
    const folder = join(outputDir, 'misto - fotogrammi');
    expect(readdirSync(folder)).toEqual([whole]);
    expect(ffprobe(join(folder, whole)).streams[0]).toMatchObject({ width: 320, height: 240 });
  });

  it('a split into parts on a full disk keeps the whole part and removes the cut one', async () => {
    const core = limitedCore(200_000);
    const outputDir = at('parti');
    const job = splitFile(core, at('misto.mp4'), { mode: 'duration', segmentSeconds: 1, reencode: false, outputDir }, context());
    await expect(job).rejects.toThrow(/File too large$/);
    const folder = join(outputDir, 'misto - parti');
    expect(readdirSync(folder)).toEqual(['misto_000.mp4']);
    expect(codecsOf(join(folder, 'misto_000.mp4'))).toEqual(['video:h264', 'audio:aac']);
    expect(existsSync(join(folder, 'misto_001.mp4'))).toBe(false);
  });
});
