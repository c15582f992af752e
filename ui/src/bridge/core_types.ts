// Records that cross the bridge.

export interface Voice {
  id: string;
  label: string;
}

export interface TranscriptSegment {
  start: number;
  end: number;
  text: string;
}

export interface Lut {
  size: number;
  data: number[];
}

export interface Crop {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Filters {
  blur: number;
  sharpen: number;
  brightness: number;
  saturation: number;
  hue: number;
  contrast: number;
  grayscale: boolean;
  sepia: boolean;
  negate: boolean;
  vignette: number;
}

/** The image job of `image_process`; optional keys are left out when not set. */
export interface ImageJob {
  input: string;
  output: string;
  format: string;
  quality: number;
  width?: number | null;
  height?: number | null;
  resizeMode?: string;
  crop?: Crop | null;
  rotate: number;
  flipH: boolean;
  flipV: boolean;
  filters?: Filters;
  lut?: string | null;
  stripMetadata: boolean;
}

export interface Progress {
  fraction: number;
  message: string;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}
