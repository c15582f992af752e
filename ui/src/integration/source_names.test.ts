// @vitest-environment node
// Names made from a source's own name, for real: a name as long as Linux takes still gives
// outputs that fit, their labels and endings kept; a backslash in a name is part of it.
import { mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import type { RunContext } from '../queue/job_types';
import { builtinPresets } from '../services/presets/builtin_presets';
import { defaultSettings, type ConversionSettings } from '../services/presets/conversion_settings';
import { DriverTransport, driverBuilt } from '../test/driver_transport';
import { caps } from '../test/linux_caps';
import { codecsOf, ffmpeg, h264, picture, tone } from '../test/media_clips';
import { convertFile } from '../tools/convert/convert_file';
import { extractStreams } from '../tools/extract/extract_streams';
import { recognizeImages } from '../tools/ocr/recognize_images';
import { splitFile } from '../tools/split/split_file';

let work: string;
let driver: DriverTransport;
let bridge: SystemBridge;
const at = (...names: string[]) => join(work, ...names);
const bytes = (text: string) => Buffer.byteLength(text);
const context = (): RunContext => ({ signal: new AbortController().signal, onProgress: () => undefined });

function settings(patch: Partial<ConversionSettings> = {}): ConversionSettings {
  return { ...structuredClone({ ...defaultSettings }), ...patch } as ConversionSettings;
}

const preset = (id: string) => builtinPresets.find((candidate) => candidate.id === id)!;

// 254 bytes: 125 two-byte letters and the extension.
const STEM = 'è'.repeat(125);

/** The names under `folder`, each checked to fit one name. */
function namesIn(folder: string): string[] {
  const names = readdirSync(folder).sort();
  for (const name of names) expect(bytes(name)).toBeLessThanOrEqual(255);
  return names;
}

describe.skipIf(!driverBuilt)('names from the source name, through the real core', { timeout: 240_000 }, () => {
  beforeAll(() => {
    work = mkdtempSync(join(tmpdir(), 'morfanto-nomi-'));
    driver = new DriverTransport({ XDG_DATA_HOME: at('data') });
    bridge = createSystemBridge(driver);
    mkdirSync(at('lungo'));
    ffmpeg([...picture('160x120', 2), ...tone(2), ...h264(30), '-c:a', 'aac', at('lungo', `${STEM}.mp4`)]);
    ffmpeg([...picture('160x120', 1), '-frames:v', '1', at('lungo', `${STEM}.png`)]);
    mkdirSync(at('barra'));
    ffmpeg([...tone(2), '-c:a', 'flac', at('barra', 'AC\\DC live.flac')]);
  }, 300_000);

  afterAll(async () => {
    await driver?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it('splits into a parts folder whose name keeps " - parti", with parts named from the cut stem', async () => {
    const outputs = await splitFile(bridge, at('lungo', `${STEM}.mp4`), { mode: 'duration', segmentSeconds: 1, reencode: false, outputDir: at('parti') }, context());
    const [folder] = namesIn(at('parti'));
    expect(folder).toMatch(/^è+ - parti$/);
    const parts = namesIn(at('parti', folder));
    expect(parts).toHaveLength(2);
    expect(parts[0]).toMatch(/^è+_000\.mp4$/);
    expect(outputs.map(codecsOf)).toEqual([['video:h264', 'audio:aac'], ['video:h264', 'audio:aac']]);
  });

  it('converts twice beside the source, the second output numbered', async () => {
    const source = at('lungo', `${STEM}.mp4`);
    const first = await convertFile(bridge, source, settings({ outputDir: at('riparati') }), preset('remux'), caps, context());
    const second = await convertFile(bridge, source, settings({ outputDir: at('riparati') }), preset('remux'), caps, context());
    const names = namesIn(at('riparati'));
    expect(names).toHaveLength(2);
    expect(names.every((name) => / \(riparato\)( \(1\))?\.mp4$/.test(name))).toBe(true);
    expect([...first, ...second].map(codecsOf)).toEqual([['video:h264', 'audio:aac'], ['video:h264', 'audio:aac']]);
  });

  it.each([
    ['frames', 'fotogrammi', /^è+_000[1-3]\.png$/],
    ['hls', 'HLS', /^(index\.m3u8|segment_000\.ts)$/],
  ])('writes %s into a "- %s" folder that fits', async (presetId, label, inside) => {
    const outputDir = at(`cartella ${presetId}`);
    await convertFile(bridge, at('lungo', `${STEM}.mp4`), settings({ outputDir }), preset(presetId), caps, context());
    const [folder] = namesIn(outputDir);
    expect(folder.endsWith(` - ${label}`)).toBe(true);
    const files = namesIn(join(outputDir, folder));
    expect(files.length).toBeGreaterThan(0);
    for (const name of files) expect(name).toMatch(inside);
  });

  it('recognises text twice into "<stem>.txt" files that fit, the second numbered', async () => {
    const options = { files: [at('lungo', `${STEM}.png`)], languages: ['eng'], outputDir: at('testi') };
    await recognizeImages(bridge, options, context());
    await recognizeImages(bridge, options, context());
    const names = namesIn(at('testi'));
    expect(names).toHaveLength(2);
    expect(names[0]).toMatch(/^è+( \(1\))?\.txt$/);
  });

  it('extracts from "AC\\DC live.flac" beside it, into no folder "AC"', async () => {
    const outputs = await extractStreams(bridge, { file: at('barra', 'AC\\DC live.flac'), streamIndexes: [0], outputDir: null }, context());
    expect(outputs).toEqual([at('barra', 'AC\\DC live - audio 0.flac')]);
    expect(codecsOf(outputs[0])).toEqual(['audio:flac']);
    expect(readdirSync(at('barra')).sort()).toEqual(['AC\\DC live - audio 0.flac', 'AC\\DC live.flac']);
  });

  it('splits "AC\\DC live.flac" into "AC\\DC live - parti" beside it', async () => {
    const outputs = await splitFile(bridge, at('barra', 'AC\\DC live.flac'), { mode: 'duration', segmentSeconds: 1, reencode: false, outputDir: null }, context());
    const folder = at('barra', 'AC\\DC live - parti');
    expect(outputs).toEqual([join(folder, 'AC\\DC live_000.flac'), join(folder, 'AC\\DC live_001.flac')]);
    expect(readdirSync(at('barra')).filter((name) => !name.includes('audio 0'))).toEqual(['AC\\DC live - parti', 'AC\\DC live.flac']);
  });
});
