// What a trim asks of a file, when the probe alone is enough for the settings panel, and how
// ffmpeg's answer (or its silence) becomes a refusal. Real files are in the integration tests.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CancelError } from '../../bridge/errors';
import { createSystemBridge } from '../../bridge/system_bridge';
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import type { PresetKind } from '../../services/presets/conversion_preset';
import { deferred, FakeTransport, settle } from '../../test/fake_transport';
import {
  CHECK_LIMIT_MS,
  checkArgs,
  FRAME_PAST_END_TEXT,
  probeShowsMore,
  START_PAST_END_TEXT,
  trimCheckOf,
  trimProblem,
  type Trim,
} from './trim_problem';

const video = (extra: Partial<StreamInfo> = {}): StreamInfo => ({ index: 0, type: 'video', codec: 'h264', isCover: false, ...extra });
const audio = (index: number, extra: Partial<StreamInfo> = {}): StreamInfo => ({ index, type: 'audio', codec: 'aac', isCover: false, ...extra });
const cover: StreamInfo = { index: 1, type: 'video', codec: 'mjpeg', isCover: true };

function media(streams: StreamInfo[], extra: Partial<MediaInfo> = {}): MediaInfo {
  return { path: '/v/clip.mp4', name: 'clip.mp4', size: 1, kind: 'video', streams, duration: 10, ...extra };
}

const trim = (patch: Partial<Trim> = {}): Trim => ({ trimStart: null, trimEnd: null, audioTrack: null, ...patch });

describe('trimCheckOf', () => {
  const clip = media([video(), audio(1), audio(2)]);
  const song = media([audio(0), cover], { kind: 'audio' });
  // [case, media, trim, preset kind, stream index looked at, video?, copy?, text] or null for no check.
  const rows: [string, MediaInfo | undefined, Partial<Trim>, PresetKind, [number, boolean, boolean, string] | null][] = [
    ['a video preset looks at the pictures', clip, { trimStart: 4 }, 'video', [0, true, false, START_PAST_END_TEXT]],
    ['a GIF too', clip, { trimStart: 4 }, 'gif', [0, true, false, START_PAST_END_TEXT]],
    ['a sound preset at the first sound', clip, { trimStart: 4 }, 'audio', [1, false, false, START_PAST_END_TEXT]],
    ['a sound preset at the chosen track', clip, { trimStart: 4, audioTrack: 2 }, 'audio', [2, false, false, START_PAST_END_TEXT]],
    ['a track that is gone: the first sound', clip, { trimStart: 4, audioTrack: 7 }, 'audio', [1, false, false, START_PAST_END_TEXT]],
    ['a remux counts packets', clip, { trimStart: 4 }, 'remux', [0, true, true, START_PAST_END_TEXT]],
    ['a cover is no picture stream', song, { trimStart: 4 }, 'remux', [0, false, true, START_PAST_END_TEXT]],
    ['an image preset takes a frame', clip, { trimStart: 4 }, 'image', [0, true, false, FRAME_PAST_END_TEXT]],
    ['an end before the start changes nothing', clip, { trimStart: 4, trimEnd: 2 }, 'video', [0, true, false, START_PAST_END_TEXT]],
    ['no start', clip, { trimEnd: 5 }, 'video', null],
    ['a start of 0', clip, { trimStart: 0 }, 'video', null],
    ['a start before 0', clip, { trimStart: -3 }, 'video', null],
    ['the custom command takes no trim', clip, { trimStart: 4 }, 'custom', null],
    ['an image preset on a song', song, { trimStart: 4 }, 'image', null],
    ['a photo', media([video()], { kind: 'image' }), { trimStart: 4 }, 'video', null],
    ['no streams', media([]), { trimStart: 4 }, 'video', null],
    ['before the probe', undefined, { trimStart: 4 }, 'video', null],
  ];
  it.each(rows)('%s', (_, info, patch, kind, expected) => {
    const check = trimCheckOf(info, trim(patch), kind);
    expect(check && [check.stream.index, check.video, check.copy, check.text]).toEqual(expected);
  });
});

describe('probeShowsMore', () => {
  // [case, media, start, whether the probe alone shows more than a second after the start]
  const rows: [string, MediaInfo, number, boolean][] = [
    ['well inside', media([video({ duration: 10 })]), 8.9, true],
    ['within the last second', media([video({ duration: 10 })]), 9.1, false],
    ['past the end', media([video({ duration: 10 })]), 12, false],
    ['the stream ends before the file', media([video({ duration: 5 })]), 6, false],
    ['sound that starts late ends at its start plus its duration', media([video(), audio(1, { startTime: 4.954, duration: 5.044 })]), 8, true],
    ['times count from the file start (MPEG-TS)', media([video({ startTime: 5.861, duration: 7 })], { startTime: 1.4, duration: 11.46 }), 10, true],
    ['the same past the stream end', media([video({ startTime: 5.861, duration: 7 })], { startTime: 1.4, duration: 11.46 }), 10.9, false],
    ['no stream duration: the file', media([video()], { duration: 10 }), 8, true],
    ['no duration at all', media([video()], { duration: undefined }), 1, false],
  ];
  it.each(rows)('%s', (_, info, start, expected) => {
    const check = trimCheckOf(info, trim({ trimStart: start, audioTrack: 1 }), info.streams.length > 1 ? 'audio' : 'video')!;
    expect(probeShowsMore(info, check)).toBe(expected);
  });
});

describe('checkArgs', () => {
  it('seeks as the conversion does and asks for one frame of the stream', () => {
    const check = trimCheckOf(media([video(), audio(1)]), trim({ trimStart: 12.3456, audioTrack: 1 }), 'audio')!;
    expect(checkArgs('/v/a b.mp4', check)).toEqual([
      '-hide_banner', '-nostdin', '-v', 'error', '-ss', '12.346', '-i', '/v/a b.mp4',
      '-map', '0:1', '-frames:a', '1', '-f', 'framecrc', 'pipe:1',
    ]);
  });

  it('a remux copies a packet with the remux\'s own input flags', () => {
    const check = trimCheckOf(media([video(), audio(1)]), trim({ trimStart: 3 }), 'remux')!;
    expect(checkArgs('/v/c.ts', check)).toEqual([
      '-hide_banner', '-nostdin', '-v', 'error', '-fflags', '+genpts+discardcorrupt', '-err_detect', 'ignore_err',
      '-ss', '3.000', '-i', '/v/c.ts', '-map', '0:0', '-c', 'copy', '-frames:v', '1', '-f', 'framecrc', 'pipe:1',
    ]);
  });
});

describe('trimProblem', () => {
  afterEach(() => vi.useRealTimers());

  const HEADER = '#software: Lavf59.27.100\n#tb 0: 1/25\n#media_type 0: video\n';
  const FRAME = '0,          1,          1,        1,    28800, 0x8e4c4c79\n';

  function core(answer: (args: string[]) => unknown) {
    const transport = new FakeTransport()
      .on('ffmpeg_text', (args) => answer(args.args as string[]))
      .on('kill_process', () => null);
    return { transport, bridge: createSystemBridge(transport) };
  }

  const clip = media([video({ duration: 10 }), audio(1, { duration: 10 })]);

  it.each<[string, () => unknown, string | null]>([
    ['a frame found: no refusal', () => HEADER + FRAME, null],
    ['no frame found: the refusal', () => HEADER, START_PAST_END_TEXT],
    ['no frame and an error line', () => HEADER + '[h264 @ 0x55] no frame!\n', START_PAST_END_TEXT],
    ['ffmpeg failed: it cannot say, no refusal', () => { throw 'Invalid data found when processing input'; }, null],
  ])('%s', async (_, answer, expected) => {
    const { bridge, transport } = core(answer);
    expect(await trimProblem(bridge, clip, trim({ trimStart: 9.5 }), 'video')).toBe(expected);
    expect(transport.callsOf('ffmpeg_text')).toHaveLength(1);
  });

  it('the engine asks ffmpeg even where the probe shows more; the panel does not', async () => {
    const { bridge, transport } = core(() => HEADER);
    expect(await trimProblem(bridge, clip, trim({ trimStart: 2 }), 'video')).toBe(START_PAST_END_TEXT);
    expect(await trimProblem(bridge, clip, trim({ trimStart: 2 }), 'video', { probeFirst: true })).toBeNull();
    expect(await trimProblem(bridge, clip, trim({ trimStart: 9.5 }), 'video', { probeFirst: true })).toBe(START_PAST_END_TEXT);
    expect(transport.callsOf('ffmpeg_text')).toHaveLength(2);
  });

  it('asks nothing without a start', async () => {
    const { bridge, transport } = core(() => HEADER);
    expect(await trimProblem(bridge, clip, trim({ trimEnd: 3 }), 'video')).toBeNull();
    expect(transport.calls).toEqual([]);
  });

  it('a look that takes too long is stopped and counts as unknown', async () => {
    vi.useFakeTimers();
    const run = deferred<unknown>();
    const { bridge, transport } = core(() => run.promise);
    transport.on('kill_process', () => {
      run.reject('Annullato');
      return null;
    });
    const answer = trimProblem(bridge, clip, trim({ trimStart: 9.5 }), 'video');
    await vi.advanceTimersByTimeAsync(CHECK_LIMIT_MS - 1);
    expect(transport.callsOf('kill_process')).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await answer).toBeNull();
    expect(transport.callsOf('kill_process')).toHaveLength(1);
  });

  it('a cancelled job stops the look and fails with the cancellation', async () => {
    const run = deferred<unknown>();
    const { bridge, transport } = core(() => run.promise);
    transport.on('kill_process', () => {
      run.reject('Annullato');
      return null;
    });
    const job = new AbortController();
    const answer = trimProblem(bridge, clip, trim({ trimStart: 9.5 }), 'video', { signal: job.signal });
    const outcome = expect(answer).rejects.toBeInstanceOf(CancelError);
    await settle();
    job.abort();
    await outcome;
    expect(transport.callsOf('kill_process')).toHaveLength(1);
  });
});
