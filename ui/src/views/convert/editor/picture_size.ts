// The natural size of a video shown through ffmpeg frames, which come scaled to a fixed width.
import type { Size } from './crop_geometry';

/**
 * The probe's picture size (the frame's own where the probe has none), turned a quarter when the
 * frame and the probe disagree on which side is longer: the frame shows the picture upright, the
 * probe may not.
 */
export function fallbackNaturalSize(probe: Partial<Size>, frame: Size): Size {
  const width = probe.width || frame.width;
  const height = probe.height || frame.height;
  const frameWide = frame.width > frame.height;
  const probeWide = width > height;
  return frameWide !== probeWide ? { width: height, height: width } : { width, height };
}
