// The timing and filter graph of a slideshow: every image scaled and padded to the frame, held
// for S seconds, joined by cross-fades of X seconds (or cut straight when X is 0).
import type { NumberRule } from '../../shared/number_rule';
import { fixed3 } from '../convert/ffmpeg_numbers';

/** "Secondi per immagine": an hour per image is far beyond any slideshow. */
export const IMAGE_SECONDS: NumberRule = { min: 0.5, max: 3600 };

export const FADE_TOO_LONG_TEXT = 'La dissolvenza deve essere più breve della durata di ogni immagine';

export interface SlideshowTiming {
  /** Seconds each image is shown, fades included. */
  perImage: number;
  fade: number;
  /** The whole video's length. */
  length: number;
}

export function slideshowTiming(
  count: number,
  secondsPerImage: number,
  fade: number,
  musicSeconds: number | null,
  fitToAudio: boolean,
): SlideshowTiming {
  const x = count > 1 ? Math.max(0, fade) : 0;
  let s = Math.max(0.5, secondsPerImage);
  // Fitted to the music, the video lasts exactly as long as it.
  if (fitToAudio && musicSeconds !== null && musicSeconds > 0) s = (musicSeconds + (count - 1) * x) / count;
  if (x >= s) throw new Error(FADE_TOO_LONG_TEXT);
  return { perImage: s, fade: x, length: count * s - (count - 1) * x };
}

export function slideshowGraph(count: number, width: number, height: number, timing: SlideshowTiming): string {
  const parts: string[] = [];
  for (let i = 0; i < count; i++) {
    parts.push(
      `[${i}:v]scale=${width}:${height}:force_original_aspect_ratio=decrease,pad=${width}:${height}:(ow-iw)/2:(oh-ih)/2:color=black,setsar=1,fps=30,format=yuv420p[s${i}]`,
    );
  }
  const { perImage: s, fade: x } = timing;
  if (count === 1) parts.push('[s0]null[v]');
  else if (x > 0) {
    let previous = 's0';
    for (let t = 1; t < count; t++) {
      const out = t === count - 1 ? 'v' : `x${t}`;
      parts.push(`[${previous}][s${t}]xfade=transition=fade:duration=${fixed3(x)}:offset=${fixed3(t * (s - x))}[${out}]`);
      previous = out;
    }
  } else {
    const labels = Array.from({ length: count }, (_, i) => `[s${i}]`).join('');
    parts.push(`${labels}concat=n=${count}:v=1:a=0[v]`);
  }
  return parts.join(';');
}
