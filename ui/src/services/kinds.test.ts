import { describe, expect, it } from 'vitest';
import { kindOf } from './kinds';

describe('kindOf', () => {
  it.each([
    ['/v/CLIP.MP4', 'video'],
    ['/v/clip.y4m', 'video'],
    ['/a/song.opus', 'audio'],
    ['/a/tone.au', 'audio'],
    ['/i/photo.HEIC', 'image'],
    ['/s/subs.vtt', 'subtitle'],
    ['/d/doc.pdf', 'pdf'],
    ['/x/README', 'other'],
    ['/x/name.', 'other'],
    ['/a.b/c', 'other'],
    ['/x/archive.zip', 'other'],
    ['.mp4', 'video'],
  ])('%j is %j', (path, kind) => {
    expect(kindOf(path)).toBe(kind);
  });
});
