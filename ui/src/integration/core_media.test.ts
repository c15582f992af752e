// @vitest-environment node
// Probing and capabilities with the real ffmpeg through the real dispatcher.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import { computeCapabilities } from '../services/capabilities';
import { probeFile } from '../services/probe';
import { DriverTransport, driverBuilt } from '../test/driver_transport';

let folder: string;
let transport: DriverTransport;
let bridge: SystemBridge;

function ffmpeg(...args: string[]): void {
  execFileSync('ffmpeg', ['-hide_banner', '-v', 'error', '-y', ...args]);
}

// Each case starts the core and runs ffmpeg several times: slow on a loaded machine.
describe.skipIf(!driverBuilt)('media through the real core', { timeout: 180_000 }, () => {
  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), 'morfanto-ui-media-'));
    transport = new DriverTransport();
    bridge = createSystemBridge(transport);
  });

  afterAll(async () => {
    await transport.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('probes a video with sound into its kind, duration and streams', async () => {
    const path = join(folder, 'clip con spazi.mkv');
    ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=320x240:rate=30000/1001:duration=1',
      '-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000:duration=1',
      '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'flac', '-metadata:s:a:0', 'language=ita', path);
    const info = await probeFile(bridge, path);
    expect(info).toMatchObject({ kind: 'video', name: 'clip con spazi.mkv', width: 320, height: 240, formatName: 'Matroska / WebM' });
    expect(info.duration).toBeGreaterThan(0.9);
    expect(info.streams).toMatchObject([
      { index: 0, type: 'video', codec: 'h264', fps: 29.97, isCover: false },
      { index: 1, type: 'audio', codec: 'flac', language: 'ita', sampleRate: 48000, channels: 1, isCover: false },
    ]);
    expect(info.error).toBeUndefined();
  });

  it('probes a PNG without a duration', async () => {
    const path = join(folder, 'frame.png');
    ffmpeg('-f', 'lavfi', '-i', 'color=red:size=64x48', '-frames:v', '1', path);
    const info = await probeFile(bridge, path);
    expect(info).toMatchObject({ kind: 'image', width: 64, height: 48 });
    expect(info.duration).toBeUndefined();
  });

  it('probes a file whose tags hold megabytes into its facts and the tags it shows', async () => {
    // Each 0x01 byte is six characters of the prober's JSON: 12 MB for this tag, past the core's
    // bound, so the file is probed again for what the interface reads.
    const tags = join(folder, 'tags.txt');
    writeFileSync(tags, `;FFMETADATA1\ntitle=Prova\nnote=${'\x01'.repeat(2 << 20)}\n`, 'latin1');
    const path = join(folder, 'etichette.mkv');
    ffmpeg('-f', 'lavfi', '-i', 'sine=duration=1', '-i', tags, '-map', '0', '-map_metadata', '1', '-c:a', 'flac', path);
    const info = await probeFile(bridge, path);
    expect(info.error).toBeUndefined();
    expect(info).toMatchObject({ kind: 'audio', formatName: 'Matroska / WebM', duration: 1 });
    expect(info.streams).toMatchObject([{ index: 0, type: 'audio', codec: 'flac', sampleRate: 44100 }]);
    expect(info.tags).toEqual({ title: 'Prova' });
  });

  it('reports a file ffmpeg cannot read with the prober text', async () => {
    const path = join(folder, 'finto.mp4');
    writeFileSync(path, 'non è un video');
    const info = await probeFile(bridge, path);
    expect(info.error).toMatch(/^FFmpeg non riesce a leggere questo file: .+/);
    expect(info.streams).toEqual([]);
    expect(info.size).toBe(Buffer.byteLength('non è un video'));
  });

  it('finds the ffmpeg version and the AV1 encoder, and no hardware encoder that fails its test', async () => {
    const caps = await computeCapabilities(bridge);
    expect(caps.ffmpegVersion).toMatch(/^ffmpeg version /);
    const listing = execFileSync('ffmpeg', ['-hide_banner', '-encoders'], { encoding: 'utf8' });
    const expectedAv1 = / libsvtav1 /.test(listing) ? 'libsvtav1' : / libaom-av1 /.test(listing) ? 'libaom-av1' : null;
    expect(caps.av1Encoder).toBe(expectedAv1);
    for (const name of caps.hwEncoders) {
      expect(await bridge.testEncoder(name)).toBe(true);
    }
  });
});
