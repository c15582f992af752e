import { afterEach, describe, expect, it } from 'vitest';
import { registerBridge, unregisterBridge } from '../bridge/registry';
import { createSystemBridge } from '../bridge/system_bridge';
import { deferred, FakeTransport, settle } from '../test/fake_transport';
import { capabilitiesLoader, computeCapabilities, isListed, loadCapabilities } from './capabilities';

afterEach(unregisterBridge);

const listing = [
  'Encoders:',
  ' V..... = Video',
  ' ------',
  ' V....D libx264              libx264 H.264',
  ' V....D h264_nvenc           NVIDIA NVENC H.264 encoder',
  ' V....D hevc_nvenc           NVIDIA NVENC hevc encoder',
  ' V....D h264_qsv             H.264 (Intel Quick Sync Video acceleration)',
  ' V....D libaom-av1           libaom AV1',
  '',
].join('\n');

function transportWith(tests: Record<string, boolean | Error>, encoders = listing) {
  return new FakeTransport()
    .on('ffmpeg_text', (args) => {
      const list = args.args as string[];
      if (list.includes('-encoders')) return encoders;
      return 'ffmpeg version 5.1.6-0+deb12u1 Copyright (c)\nbuilt with gcc 12\n';
    })
    .on('test_encoder', (args) => {
      const answer = tests[args.name as string];
      if (answer instanceof Error) throw answer.message;
      return answer ?? false;
    });
}

describe('capabilities', () => {
  it('tests only listed hardware encoders and keeps those that pass, sorted', async () => {
    const transport = transportWith({ h264_nvenc: true, hevc_nvenc: true, h264_qsv: false });
    const caps = await computeCapabilities(createSystemBridge(transport));
    expect(transport.callsOf('test_encoder').map((call) => call.args!.name)).toEqual([
      'h264_nvenc',
      'hevc_nvenc',
      'h264_qsv',
    ]);
    expect(caps).toEqual({
      ffmpegVersion: 'ffmpeg version 5.1.6-0+deb12u1 Copyright (c)',
      hwEncoders: ['h264_nvenc', 'hevc_nvenc'],
      av1Encoder: 'libaom-av1',
      platform: 'linux',
      ttsAvailable: true,
    });
  });

  it('lists encoders in name order whatever order their tests finish in', async () => {
    const answers = { h264_nvenc: deferred<boolean>(), hevc_nvenc: deferred<boolean>() };
    const transport = transportWith({}).on(
      'test_encoder',
      (args) => answers[args.name as keyof typeof answers]?.promise ?? false,
    );
    const pending = computeCapabilities(createSystemBridge(transport));
    await settle();
    answers.hevc_nvenc.resolve(true);
    await settle();
    answers.h264_nvenc.resolve(true);
    expect((await pending).hwEncoders).toEqual(['h264_nvenc', 'hevc_nvenc']);
  });

  it('counts an encoder test whose call is rejected as not working', async () => {
    const transport = transportWith({ h264_nvenc: new Error('broken'), hevc_nvenc: true });
    const caps = await computeCapabilities(createSystemBridge(transport));
    expect(caps.hwEncoders).toEqual(['hevc_nvenc']);
  });

  it('prefers libsvtav1 and makes failed listings look like an ffmpeg with nothing', async () => {
    const svt = await computeCapabilities(
      createSystemBridge(transportWith({}, ' V..... libsvtav1 SVT\n V..... libaom-av1 AOM\n')),
    );
    expect(svt.av1Encoder).toBe('libsvtav1');

    const broken = new FakeTransport().on('ffmpeg_text', () => {
      throw 'Impossibile avviare ffmpeg';
    });
    const caps = await computeCapabilities(createSystemBridge(broken));
    expect(caps).toMatchObject({ ffmpegVersion: 'FFmpeg', hwEncoders: [], av1Encoder: null });
  });

  it.each([
    [' h264_nvenc ', 'h264_nvenc', true],
    ['xh264_nvenc ', 'h264_nvenc', false],
    [' h264_nvencx ', 'h264_nvenc', false],
    [' h264_nvenc', 'h264_nvenc', false],
  ])('in %j, %s is listed: %j', (text, name, listed) => {
    expect(isListed(text, name)).toBe(listed);
  });

  it('is computed once for the life of the page', async () => {
    const transport = transportWith({});
    const load = capabilitiesLoader(() => createSystemBridge(transport));
    const [first, second] = await Promise.all([load(), load()]);
    expect(second).toBe(first);
    expect(await load()).toBe(first);
    expect(transport.callsOf('ffmpeg_text')).toHaveLength(2);
  });

  it('the page loads them once over the registered bridge', async () => {
    const transport = transportWith({ h264_nvenc: true });
    registerBridge(transport);
    const [first, second] = await Promise.all([loadCapabilities(), loadCapabilities()]);
    expect(first.hwEncoders).toEqual(['h264_nvenc']);
    expect(second).toBe(first);
    expect(await loadCapabilities()).toBe(first);
    expect(transport.callsOf('ffmpeg_text')).toHaveLength(2);
  });
});
