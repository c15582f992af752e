// Slideshow timing and its filter graph.
import { describe, expect, it } from 'vitest';
import { FADE_TOO_LONG_TEXT, slideshowGraph, slideshowTiming } from './slideshow_plan';

describe('slideshow timing', () => {
  it.each([
    ['3 images at 4 s, fade 0.8', [3, 4, 0.8, null, false], { perImage: 4, fade: 0.8, length: 10.4 }],
    ['10 images fitted to 30 s of music', [10, 4, 0.8, 30, true], { perImage: 3.72, fade: 0.8, length: 30 }],
    ['music not fitted', [2, 3, 0, 30, false], { perImage: 3, fade: 0, length: 6 }],
    ['one image ignores the fade', [1, 1.5, 2, null, false], { perImage: 1.5, fade: 0, length: 1.5 }],
    ['at least 0.5 s an image', [2, 0.1, 0, null, false], { perImage: 0.5, fade: 0, length: 1 }],
  ] as const)('%s', (_, [count, seconds, fade, music, fit], expected) => {
    const timing = slideshowTiming(count, seconds, fade, music, fit);
    expect(timing.perImage).toBeCloseTo(expected.perImage, 9);
    expect(timing.fade).toBe(expected.fade);
    expect(timing.length).toBeCloseTo(expected.length, 9);
  });

  it('refuses a fade as long as an image', () => {
    expect(() => slideshowTiming(2, 1.5, 2, null, false)).toThrow(FADE_TOO_LONG_TEXT);
  });
});

describe('slideshow graph', () => {
  it('chains cross-fades at each image\'s offset', () => {
    const graph = slideshowGraph(3, 1920, 1080, { perImage: 4, fade: 0.8, length: 10.4 }).split(';');
    expect(graph[0]).toBe('[0:v]scale=1920:1080:force_original_aspect_ratio=decrease,pad=1920:1080:(ow-iw)/2:(oh-ih)/2:color=black,setsar=1,fps=30,format=yuv420p[s0]');
    expect(graph.slice(3)).toEqual([
      '[s0][s1]xfade=transition=fade:duration=0.800:offset=3.200[x1]',
      '[x1][s2]xfade=transition=fade:duration=0.800:offset=6.400[v]',
    ]);
  });

  it.each([
    [1, 0, '[s0]null[v]'],
    [3, 0, '[s0][s1][s2]concat=n=3:v=1:a=0[v]'],
  ])('joins %i images without a fade with %s', (count, fade, join) => {
    expect(slideshowGraph(count, 100, 100, { perImage: 2, fade, length: 2 * count }).split(';').at(-1)).toBe(join);
  });
});
