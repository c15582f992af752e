// The concat list and the re-encoding merge's filter graph.
import { describe, expect, it } from 'vitest';
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import { concatList, fitsConcatList } from './concat_list';
import { mergeFrameSize, mergeGraph } from './merge_graph';

function info(streams: Partial<StreamInfo>[], extra: Partial<MediaInfo> = {}): MediaInfo {
  const full = streams.map((stream, index) => ({ index, codec: 'x', isCover: false, type: 'video', ...stream }));
  const picture = full.find((stream) => stream.type === 'video' && !stream.isCover);
  return { path: '/x', name: 'x', size: 1, kind: 'video', streams: full, width: picture?.width, height: picture?.height, ...extra };
}

const VIDEO = { type: 'video', width: 1281, height: 721 };
const AUDIO = { type: 'audio' };

describe('concat list', () => {
  it.each([
    ['/tmp/it\'s.mp4', "file '/tmp/it'\\''s.mp4'"],
    ['/a\\b.mp4', "file '/a'\\\\'b.mp4'"],
    ['/plain name.mp4', "file '/plain name.mp4'"],
  ])('writes %s as %s', (path, line) => {
    expect(concatList([path, '/b.mp4'])).toBe(`ffconcat version 1.0\n${line}\nfile '/b.mp4'\n`);
  });

  it('takes no path with a line break', () => {
    expect(['/a\nb', '/a\rb'].map(fitsConcatList)).toEqual([false, false]);
    expect(() => concatList(['/a\nfile /etc/passwd'])).toThrow();
  });
});

describe('re-encoding merge graph', () => {
  it('pads a video to the first picture size made even, and fills a sound file with black', () => {
    const graph = mergeGraph([info([AUDIO], { duration: 2.5, kind: 'audio' }), info([VIDEO, AUDIO], { duration: 4 })], false);
    expect(graph.split(';')).toEqual([
      'color=c=black:s=1280x720:r=30:d=2.500,format=yuv420p[v0]',
      '[0:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo[a0]',
      '[1:v:0]scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2,setsar=1,fps=30,format=yuv420p[v1]',
      '[1:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo[a1]',
      '[v0][a0][v1][a1]concat=n=2:v=1:a=1[v][a]',
    ]);
  });

  it('uses sound alone for an audio-only output, with 1 s of silence for an unreadable file', () => {
    const graph = mergeGraph([info([AUDIO], { kind: 'audio' }), info([])], true);
    expect(graph).toBe(
      '[0:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo[a0];' +
        'anullsrc=channel_layout=stereo:sample_rate=48000,atrim=0:1.000,aformat=sample_fmts=fltp[a1];' +
        '[a0][a1]concat=n=2:v=0:a=1[a]',
    );
  });

  it('falls back to 1920×1080 when no file has a picture, and ignores covers', () => {
    expect(mergeFrameSize([info([{ type: 'video', isCover: true, width: 500, height: 500 }, AUDIO])])).toEqual({ width: 1920, height: 1080 });
    expect(mergeGraph([info([{ type: 'video', isCover: true }, AUDIO], { duration: 3 })], false)).toContain('color=c=black:s=1920x1080:r=30:d=3.000');
  });
});
