// @vitest-environment node
// Image presets, image thumbnails and LUT previews through the real dispatcher, on pictures made
// with ffmpeg at test time.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import { convertFile } from '../tools/convert/convert_file';
import { makeThumbnail } from '../tools/convert/frame_grabs';
import { caps } from '../test/linux_caps';
import { lutPreview } from '../tools/lut/lut_preview';
import { builtinPresets } from '../services/presets/builtin_presets';
import { defaultSettings, type ConversionSettings } from '../services/presets/conversion_settings';
import { probeFile } from '../services/probe';
import { DriverTransport, driverBuilt } from '../test/driver_transport';

let folder: string;
let transport: DriverTransport;
let bridge: SystemBridge;

function ffmpeg(...args: string[]): void {
  execFileSync('ffmpeg', ['-hide_banner', '-v', 'error', '-y', ...args]);
}

/** Width and height of a picture as ffprobe reads it. */
function sizeOf(path: string): [number, number] {
  const text = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries',
    'stream=width,height', '-of', 'csv=p=0', path], { encoding: 'utf8' });
  const [width, height] = text.trim().split(',').map(Number);
  return [width, height];
}

const preset = (id: string) => builtinPresets.find((p) => p.id === id)!;
const run = { signal: new AbortController().signal, onProgress: () => undefined };

describe.skipIf(!driverBuilt)('images through the real core', () => {
  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), 'morfanto-ui-images-'));
    // The core's temporary folders go into the test's own folder, apart from other tests' ones.
    mkdirSync(join(folder, 'tmp'));
    transport = new DriverTransport({ TMPDIR: join(folder, 'tmp') });
    bridge = createSystemBridge(transport);
  });

  afterAll(async () => {
    await transport.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('converts a photo with an image preset: resized, turned and beside the source', async () => {
    const photo = join(folder, 'vacanza al mare.jpg');
    ffmpeg('-f', 'lavfi', '-i', 'testsrc2=size=1200x800', '-frames:v', '1', photo);
    const settings: ConversionSettings = { ...defaultSettings, resolution: '360', rotate: 270, imageQuality: 70 };
    const outputs = await convertFile(bridge, photo, settings, preset('img-png'), caps, run);
    expect(outputs).toEqual([join(folder, 'vacanza al mare.png')]);
    // Short side 800 becomes 360: 540 × 360, then turned.
    expect(sizeOf(outputs[0])).toEqual([360, 540]);
  });

  it('takes a frame of a video for an image preset and removes its temporary folder', async () => {
    const clip = join(folder, 'clip.mkv');
    ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=320x240:rate=10:duration=2', '-c:v', 'ffv1', clip);
    const settings: ConversionSettings = { ...defaultSettings, trimStart: 1, resolution: 'custom', customWidth: 100, customHeight: 0 };
    const outputs = await convertFile(bridge, clip, settings, preset('img-webp'), caps, run);
    expect(outputs).toEqual([join(folder, 'clip.webp')]);
    expect(sizeOf(outputs[0])).toEqual([100, 75]);
    expect(readdirSync(join(folder, 'tmp'))).toEqual([]);
  });

  it('fails an image preset with the core\'s text and leaves no output', async () => {
    const photo = join(folder, 'grigio.png');
    ffmpeg('-f', 'lavfi', '-i', 'color=gray:size=64x48', '-frames:v', '1', photo);
    const settings: ConversionSettings = { ...defaultSettings, lutFile: join(folder, 'manca.cube') };
    await expect(convertFile(bridge, photo, settings, preset('img-jpg'), caps, run)).rejects.toThrow(
      `Impossibile leggere ${join(folder, 'manca.cube')}: `,
    );
    expect(existsSync(join(folder, 'grigio.jpg'))).toBe(false);
  });

  it('makes the thumbnail of an image in the core', async () => {
    const photo = join(folder, 'alta.png');
    ffmpeg('-f', 'lavfi', '-i', 'testsrc2=size=1000x2000', '-frames:v', '1', photo);
    const jpeg = await makeThumbnail(bridge, await probeFile(bridge, photo));
    const thumb = join(folder, 'miniatura.jpg');
    writeFileSync(thumb, jpeg);
    expect([...jpeg.slice(0, 2)]).toEqual([0xff, 0xd8]);
    expect(sizeOf(thumb)).toEqual([640, 1280]);
  });

  it('previews a table as two JPEG data URLs of the same size', async () => {
    const photo = join(folder, 'campione.png');
    ffmpeg('-f', 'lavfi', '-i', 'testsrc2=size=1800x1200', '-frames:v', '1', photo);
    const cube = join(folder, 'inverti.cube');
    writeFileSync(cube, 'LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n');
    const preview = await lutPreview(bridge, photo, cube);
    const sizes = (['before', 'after'] as const).map((side) => {
      expect(preview[side]).toMatch(/^data:image\/jpeg;base64,\/9j\//);
      const path = join(folder, `${side}.jpg`);
      writeFileSync(path, Buffer.from(preview[side].split(',')[1], 'base64'));
      return sizeOf(path);
    });
    expect(sizes).toEqual([[900, 600], [900, 600]]);
    expect(preview.after).not.toEqual(preview.before);
    await expect(lutPreview(bridge, photo, photo)).rejects.toThrow(/^Impossibile leggere /);
  });
});
