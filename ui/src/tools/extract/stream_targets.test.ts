// The container and arguments each stream is saved with.
import { describe, expect, it } from 'vitest';
import type { StreamInfo } from '../../services/media_info';
import { streamTarget, streamWord } from './stream_targets';

const COPY = ['-c', 'copy'];

describe('stream targets', () => {
  it.each([
    ['audio', 'pcm_s24le', false, 'wav', COPY, 'audio'],
    ['audio', 'alac', false, 'm4a', COPY, 'audio'],
    ['audio', 'eac3', false, 'eac3', COPY, 'audio'],
    ['audio', 'vorbis', false, 'ogg', COPY, 'audio'],
    ['audio', 'wmav2', false, 'wma', COPY, 'audio'],
    ['audio', 'truehd', false, 'mka', COPY, 'audio'],
    ['subtitle', 'ssa', false, 'ass', COPY, 'sottotitoli'],
    ['subtitle', 'mov_text', false, 'srt', ['-c:s', 'srt'], 'sottotitoli'],
    ['subtitle', 'hdmv_pgs_subtitle', false, 'sup', COPY, 'sottotitoli'],
    ['subtitle', 'dvd_subtitle', false, 'mks', COPY, 'sottotitoli'],
    ['video', 'png', true, 'png', COPY, 'copertina'],
    ['video', 'mjpeg', true, 'jpg', COPY, 'copertina'],
    ['video', 'hevc', false, 'mp4', ['-c', 'copy', '-tag:v', 'hvc1'], 'video'],
    ['video', 'vp9', false, 'webm', COPY, 'video'],
    ['video', 'prores', false, 'mov', COPY, 'video'],
    ['video', 'mpeg2video', false, 'mkv', COPY, 'video'],
    ['attachment', 'ttf', false, 'mkv', COPY, 'video'],
  ])('%s %s (cover %s) goes to .%s', (type, codec, isCover, extension, codecArgs, word) => {
    const stream: StreamInfo = { index: 0, type, codec, isCover };
    expect(streamTarget(stream)).toEqual({ extension, codecArgs });
    expect(streamWord(stream)).toBe(word);
  });
});
