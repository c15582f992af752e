// JPEG 2000 images for test PDFs, made at test time by ffmpeg's encoder (lossless wavelet).
import { execFileSync } from 'node:child_process';

/** Colours of the four quadrants: top left, top right, bottom left, bottom right. */
export const QUADRANT_COLOURS: [number, number, number][] = [
  [255, 0, 0],
  [0, 255, 0],
  [0, 0, 255],
  [255, 255, 0],
];

/** A JP2 file of `size` × `size` pixels in the four quadrant colours. */
export function quadrantsJp2(size = 64): Uint8Array {
  const pixels = new Uint8Array(size * size * 3);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const colour = QUADRANT_COLOURS[(y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1)];
      pixels.set(colour, (y * size + x) * 3);
    }
  }
  return new Uint8Array(
    execFileSync('ffmpeg', ['-v', 'error', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-s', `${size}x${size}`,
      '-i', '-', '-frames:v', '1', '-c:v', 'jpeg2000', '-pred', 'dwt53', '-f', 'image2', '-'], { input: pixels }),
  );
}
