// The spectrogram run: one 1280 × 540 picture with its legend, drawn by showspectrumpic.

/**
 * ffmpeg 5.1's showspectrumpic takes minutes at a height of 540 and seconds at 512 (its transform
 * size follows the height), so the picture is drawn 512 high and scaled to the size a 540-high
 * picture with its legend has (1564 × 668).
 */
const DRAWN = '1280x512';
export const SPECTROGRAM_WIDTH = 1564;
export const SPECTROGRAM_HEIGHT = 668;

export function spectrogramArgs(path: string, streamIndex: number, png: string): string[] {
  const graph =
    `[0:${streamIndex}]showspectrumpic=s=${DRAWN}:legend=1:mode=combined:color=intensity:` +
    `scale=log:fscale=lin:drange=120,scale=${SPECTROGRAM_WIDTH}:${SPECTROGRAM_HEIGHT}`;
  return ['-hide_banner', '-v', 'error', '-y', '-nostdin', '-i', path, '-lavfi', graph,
    '-frames:v', '1', png];
}
