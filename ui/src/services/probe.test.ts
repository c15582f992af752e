import { describe, expect, it } from 'vitest';
import { createSystemBridge } from '../bridge/system_bridge';
import { FakeTransport } from '../test/fake_transport';
import { probeFile } from './probe';
import { frameRate, positiveNumber } from './probe_reading';

function probeWith(path: string, probe: unknown, size: unknown = 1000) {
  const transport = new FakeTransport()
    .on('fs_size', () => {
      if (size instanceof Error) throw size.message;
      return size;
    })
    .on('ffprobe', () => {
      if (probe instanceof Error) throw probe.message;
      return typeof probe === 'string' ? probe : JSON.stringify(probe);
    });
  return { transport, info: probeFile(createSystemBridge(transport), path) };
}

const h264 = {
  index: 0,
  codec_type: 'video',
  codec_name: 'h264',
  width: 1920,
  height: 1080,
  avg_frame_rate: '30000/1001',
  r_frame_rate: '30000/1001',
  bits_per_raw_sample: '8',
  duration: '12.479133',
  start_time: '0.000000',
  disposition: { attached_pic: 0 },
  tags: { language: 'und', title: 'Main' },
};
const aac = {
  index: 1,
  codec_type: 'audio',
  codec_name: 'aac',
  sample_rate: '44100',
  channels: 2,
  bit_rate: '128000',
  bits_per_sample: 0,
  avg_frame_rate: '0/0',
  start_time: '-0.023220',
  disposition: { attached_pic: 0 },
  tags: { language: 'ita' },
};
const cover = {
  index: 1,
  codec_type: 'video',
  codec_name: 'mjpeg',
  width: 600,
  height: 600,
  avg_frame_rate: '0/0',
  r_frame_rate: '90000/1',
  disposition: { attached_pic: 1 },
};
const format = {
  format_name: 'mov,mp4,m4a,3gp,3g2,mj2',
  format_long_name: 'QuickTime / MOV',
  duration: '12.500000',
  start_time: '-0.023220',
  bit_rate: '2000000',
  tags: { title: '<b>Titolo</b>', encoder: 'Lavf59' },
};

describe('probeFile', () => {
  it('reads a video with its streams and format', async () => {
    const { info } = probeWith('/v/clip.mp4', { streams: [h264, aac], format });
    expect(await info).toEqual({
      path: '/v/clip.mp4',
      name: 'clip.mp4',
      size: 1000,
      kind: 'video',
      duration: 12.5,
      startTime: -0.02322,
      formatName: 'QuickTime / MOV',
      bitRate: 2000000,
      width: 1920,
      height: 1080,
      tags: { title: '<b>Titolo</b>', encoder: 'Lavf59' },
      streams: [
        { index: 0, type: 'video', codec: 'h264', language: 'und', title: 'Main', width: 1920, height: 1080, fps: 29.97, bitDepth: 8, duration: 12.479133, startTime: 0, isCover: false },
        { index: 1, type: 'audio', codec: 'aac', language: 'ita', channels: 2, sampleRate: 44100, bitRate: 128000, startTime: -0.02322, isCover: false },
      ],
    });
  });

  it('asks for the size before running the prober', async () => {
    const { transport, info } = probeWith('/v/clip.mp4', { streams: [h264], format });
    await info;
    expect(transport.calls.map((call) => call.command)).toEqual(['fs_size', 'ffprobe']);
  });

  it.each([
    ['an MP4 with only audio', '/v/song.mp4', [aac], 'audio'],
    ['an MP4 with audio and a cover', '/v/song.mp4', [aac, cover], 'audio'],
    ['an M4A with a cover', '/a/song.m4a', [aac, cover], 'audio'],
    ['a subtitle file', '/s/subs.srt', [{ index: 0, codec_type: 'subtitle', codec_name: 'subrip' }], 'subtitle'],
    ['an MKV with video', '/v/film.mkv', [h264, aac], 'video'],
  ])('gives %s the kind %s', async (_, path, streams, kind) => {
    const info = await probeWith(path, { streams, format }).info;
    expect(info.kind).toBe(kind);
  });

  it('marks a cover picture and takes no size from it', async () => {
    const info = await probeWith('/a/song.m4a', { streams: [aac, cover], format }).info;
    expect(info.streams[1].isCover).toBe(true);
    expect(info.width).toBeUndefined();
    expect(info.height).toBeUndefined();
    expect(info.streams[1].fps).toBeUndefined();
  });

  it('reads an attachment\'s own file name', async () => {
    const font = { index: 2, codec_type: 'attachment', codec_name: 'ttf', tags: { filename: 'Sans.ttf', mimetype: 'font/ttf' } };
    const info = await probeWith('/v/film.mkv', { streams: [h264, aac, font], format }).info;
    expect(info.streams[2]).toEqual({ index: 2, type: 'attachment', codec: 'ttf', fileName: 'Sans.ttf', isCover: false });
  });

  it('never gives an image a duration', async () => {
    const png = { index: 0, codec_type: 'video', codec_name: 'png', width: 64, height: 48 };
    const info = await probeWith('/i/a.png', { streams: [png], format: { duration: '0.04' } }).info;
    expect(info.duration).toBeUndefined();
    expect([info.width, info.height]).toEqual([64, 48]);
  });

  it('never probes a PDF', async () => {
    const { transport, info } = probeWith('/d/doc.pdf', { streams: [] });
    expect(await info).toEqual({ path: '/d/doc.pdf', name: 'doc.pdf', size: 1000, kind: 'pdf', streams: [] });
    expect(transport.callsOf('ffprobe')).toEqual([]);
  });

  it.each([
    ['the prober fails', new Error('x\n/v/a.mp4: Invalid data found when processing input\n'), 'FFmpeg non riesce a leggere questo file: /v/a.mp4: Invalid data found when processing input'],
    ['the output is not JSON', 'garbage', 'FFmpeg non riesce a leggere questo file'],
    ['the streams are not a list', { streams: 3 }, 'FFmpeg non riesce a leggere questo file'],
    ['there are no streams', { format: {} }, 'FFmpeg non riesce a leggere questo file: nessuna traccia audio o video riconosciuta'],
  ])('when %s the error says so', async (_, probe, error) => {
    const info = await probeWith('/v/a.mp4', probe).info;
    expect(info.error).toBe(error);
    expect(info.streams).toEqual([]);
    expect(info.kind).toBe('video');
  });

  it('gives size 0 when the size cannot be read and still probes', async () => {
    const info = await probeWith('/v/a.mp4', { streams: [h264], format }, new Error('No such file')).info;
    expect(info.size).toBe(0);
    expect(info.streams).toHaveLength(1);
  });
});

describe('probe values', () => {
  it.each([
    ['30000/1001', 29.97],
    ['25/1', 25],
    ['24', 24],
    ['25/0', 25],
    ['0/0', undefined],
    ['90000/1', undefined],
    ['', undefined],
    [undefined, undefined],
    ['abc', undefined],
  ])('frame rate of %j is %j', (text, rate) => {
    expect(frameRate(text)).toBe(rate);
  });

  it('falls back to r_frame_rate and bits_per_sample', async () => {
    const stream = { index: 0, codec_type: 'video', avg_frame_rate: '0/0', r_frame_rate: '25/1', bits_per_sample: 10 };
    const info = await probeWith('/v/a.mkv', { streams: [stream] }).info;
    expect(info.streams[0]).toMatchObject({ fps: 25, bitDepth: 10, codec: 'sconosciuto' });
  });

  it.each([
    ['44100', 44100],
    [96000, 96000],
    ['0', undefined],
    [-1, undefined],
    ['N/A', undefined],
    ['', undefined],
    [null, undefined],
  ])('positive number of %j is %j', (value, expected) => {
    expect(positiveNumber(value)).toBe(expected);
  });
});
