import { describe, expect, it } from 'vitest';
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import type { PresetKind } from '../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../services/presets/conversion_settings';
import { FRAME_PAST_END_TEXT, START_PAST_END_TEXT, trimProblem } from './trim_problem';

const video = (fps?: number, duration?: number): StreamInfo => ({ index: 0, type: 'video', codec: 'h264', fps, duration, isCover: false });
const audio = (index: number, duration?: number): StreamInfo => ({ index, type: 'audio', codec: 'aac', duration, isCover: false });
const cover: StreamInfo = { index: 1, type: 'video', codec: 'mjpeg', fps: 90000, isCover: true };

function media(duration: number | undefined, streams: StreamInfo[], kind: MediaInfo['kind'] = 'video'): MediaInfo {
  return { path: '/v/clip.mp4', name: 'clip.mp4', size: 1, kind, streams, duration };
}

type Trim = Partial<Pick<ConversionSettings, 'trimStart' | 'trimEnd' | 'audioTrack'>>;

describe('trimProblem', () => {
  // 1114 frames at 30 per second: the last one begins at 37.1 and the file lasts 37.133.
  const clip = media(37.134, [video(30, 37.133333), audio(1, 37.13)]);
  const rows: [string, MediaInfo | undefined, Trim, PresetKind, string | null][] = [
    ['a start of 0:40 on a 37 s clip', media(37, [video(25)]), { trimStart: 40 }, 'video', START_PAST_END_TEXT],
    ['a start at the duration', media(37, [video(25)]), { trimStart: 37 }, 'gif', START_PAST_END_TEXT],
    ['a start on the last frame', clip, { trimStart: 37.1 }, 'video', null],
    ['a start just after the last frame begins', clip, { trimStart: 37.101 }, 'video', START_PAST_END_TEXT],
    ['a start three frames before the end', clip, { trimStart: 37.033 }, 'frames', null],
    ['pictures that end before the sound', media(37.134, [video(30, 37), audio(1, 37.13)]), { trimStart: 37.033 }, 'video', START_PAST_END_TEXT],
    ['the same start for a sound preset', media(37.134, [video(30, 37), audio(1, 37.13)]), { trimStart: 37.033 }, 'audio', null],
    ['no frame rate: within a tenth of the end', media(10, [video()]), { trimStart: 9.95 }, 'hls', START_PAST_END_TEXT],
    ['no frame rate: a tenth before the end', media(10, [video()]), { trimStart: 9.9 }, 'hls', null],
    ['a cover is no picture stream', media(60, [audio(0), cover], 'audio'), { trimStart: 59.95 }, 'remux', null],
    ['sound: within a hundredth of the end', media(60, [audio(0)], 'audio'), { trimStart: 59.995 }, 'audio', START_PAST_END_TEXT],
    ['sound: two hundredths before the end', media(60, [audio(0)], 'audio'), { trimStart: 59.98 }, 'audio', null],
    ['the chosen audio track ends first', media(60, [audio(0, 60), audio(1, 30)], 'audio'), { trimStart: 45, audioTrack: 1 }, 'audio', START_PAST_END_TEXT],
    ['the first audio track without a choice', media(60, [audio(0, 60), audio(1, 30)], 'audio'), { trimStart: 45 }, 'audio', null],
    ['an unknown duration', media(undefined, [video(25)]), { trimStart: 400 }, 'video', null],
    ['a start of 0 on a clip shorter than a frame', media(0.02, [video(25)]), { trimStart: 0 }, 'video', null],
    ['an end before the start is ignored', clip, { trimStart: 20, trimEnd: 10 }, 'video', null],
    ['an end at the start is ignored', clip, { trimStart: 20, trimEnd: 20 }, 'remux', null],
    ['an end past the file after the start', clip, { trimStart: 20, trimEnd: 60 }, 'video', null],
    ['a start past the end comes first', clip, { trimStart: 40, trimEnd: 30 }, 'video', START_PAST_END_TEXT],
    ['the frame of an image preset', clip, { trimStart: 40 }, 'image', FRAME_PAST_END_TEXT],
    ['an image preset reads no end', clip, { trimStart: 20, trimEnd: 10 }, 'image', null],
    ['a photo has no time', media(undefined, [video(25)], 'image'), { trimStart: 40 }, 'image', null],
    ['the custom command takes no trim', clip, { trimStart: 40 }, 'custom', null],
    ['a video preset on a photo', media(undefined, [video(25)], 'image'), { trimStart: 20, trimEnd: 10 }, 'video', null],
    ['before the probe: a start', undefined, { trimStart: 400 }, 'video', null],
    ['before the probe: an end before the start', undefined, { trimStart: 40, trimEnd: 10 }, 'video', null],
  ];
  it.each(rows)('%s', (_, info, trim, kind, expected) => {
    expect(trimProblem(info, { trimStart: null, trimEnd: null, audioTrack: null, ...trim }, kind)).toBe(expected);
  });
});
