// The analysis's order of calls and its clean-up, over a fake shell; the results themselves are
// tested against the real core in integration/core_analysis.test.ts.
import { describe, expect, it } from 'vitest';
import { createSystemBridge } from '../../bridge/system_bridge';
import { FakeTransport } from '../../test/fake_transport';
import { analyzeFile } from './audio_analysis';

const FOLDER = '/tmp/morfanto-spec-1a2b0';

function shell(ffmpegRun: () => unknown) {
  const transport = new FakeTransport()
    .on('fs_size', () => 1000)
    .on('ffprobe', () =>
      JSON.stringify({
        streams: [
          { index: 0, codec_type: 'video', codec_name: 'h264' },
          { index: 1, codec_type: 'audio', codec_name: 'aac', sample_rate: '48000', channels: 2 },
        ],
        format: { duration: '3.5', bit_rate: '900000' },
      }),
    )
    .on('spectrum', () => new Array(4096).fill(-60))
    .on('ffmpeg_text', () => 'Peak level dB: -1.0\n')
    .on('fs_temp_dir', () => FOLDER)
    .on('ffmpeg_run', ffmpegRun)
    .on('fs_read_bytes', () => new Uint8Array([137, 80, 78, 71]))
    .on('fs_remove', () => null);
  return { transport, bridge: createSystemBridge(transport) };
}

const commands = (transport: FakeTransport) => transport.calls.map((call) => call.command);

describe('analyzeFile', () => {
  it('analyses the first audio stream and removes the spectrogram folder after reading it', async () => {
    const { transport, bridge } = shell(() => null);
    const analysis = await analyzeFile(bridge, '/v/clip.mp4');
    // The level run, then the spectrogram's stream copy that measures the duration.
    expect(commands(transport)).toEqual([
      'fs_size', 'ffprobe', 'spectrum', 'ffmpeg_text', 'ffmpeg_text', 'fs_temp_dir', 'ffmpeg_run', 'fs_read_bytes',
      'fs_remove',
    ]);
    const spectrum = transport.calls.find((call) => call.command === 'spectrum')!;
    expect(spectrum.args).toMatchObject({ path: '/v/clip.mp4', streamIndex: 1 });
    const run = transport.calls.find((call) => call.command === 'ffmpeg_run')!;
    const args = run.args!.args as string[];
    expect(args[args.indexOf('-lavfi') + 1]).toMatch(/^\[0:1\]asetnsamples=n=4096:p=0,showspectrumpic=s=1280x512:.*,scale=1564:668$/);
    expect(args.at(-1)).toBe(FOLDER + '/spettro.png');
    expect(transport.calls.at(-1)!.args).toEqual({ path: FOLDER });
    expect(analysis).toMatchObject({
      codec: 'aac', lossless: false, sampleRate: 48000, channels: 2, bitRate: 900000, duration: 3.5,
      size: 1000, peakDb: -1, spectrogram: 'data:image/png;base64,iVBORw==',
    });
    expect('bitDepth' in analysis).toBe(false);
    expect('lufs' in analysis).toBe(false);
  });

  it('reports the earliest failing step in order, after every run has ended and the folder is gone', async () => {
    const { transport, bridge } = shell(() => {
      throw 'Conversion failed!';
    });
    transport.on('spectrum', () => {
      throw 'FFmpeg: Invalid data found when processing input';
    });
    transport.on('ffmpeg_text', () => {
      throw 'Killed';
    });
    await expect(analyzeFile(bridge, '/v/clip.mp4')).rejects.toThrow(
      /^FFmpeg: Invalid data found when processing input$/,
    );
    expect(commands(transport).at(-1)).toBe('fs_remove');
  });

  it('removes the folder when the spectrogram run fails, and when the page goes away during it', async () => {
    const failing = shell(() => {
      throw 'Conversion failed!';
    });
    await expect(analyzeFile(failing.bridge, '/v/clip.mp4')).rejects.toThrow('Conversion failed!');
    expect(commands(failing.transport).at(-1)).toBe('fs_remove');

    const endless = shell(() => new Promise(() => undefined));
    void analyzeFile(endless.bridge, '/v/clip.mp4');
    for (let turn = 0; turn < 20 && !commands(endless.transport).includes('ffmpeg_run'); turn += 1) {
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    expect(commands(endless.transport)).not.toContain('fs_remove');
    window.dispatchEvent(new Event('pagehide'));
    expect(endless.transport.calls.at(-1)).toMatchObject({ command: 'fs_remove', args: { path: FOLDER } });
  });
});
