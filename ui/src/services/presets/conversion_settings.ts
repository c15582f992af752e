import type { Crop, Filters } from '../../bridge/core_types';

export interface ConversionSettings {
  presetId: string;
  resolution: string;
  customWidth: number | null;
  customHeight: number | null;
  fps: 'keep' | number;
  quality: number;
  hwAccel: boolean;
  trimStart: number | null;
  trimEnd: number | null;
  crop: Crop | null;
  rotate: 0 | 90 | 180 | 270;
  flipH: boolean;
  flipV: boolean;
  speed: number;
  volume: number;
  mute: boolean;
  audioTrack: number | null;
  subtitleFile: string | null;
  subtitleMode: 'soft' | 'burn';
  targetSizeMB: number | null;
  audioBitrate: number;
  sampleRate: 'keep' | number;
  channels: 'keep' | 2 | 1;
  metadata: Record<string, string>;
  stripMetadata: boolean;
  gifFps: number;
  gifWidth: number;
  frameInterval: number;
  imageQuality: number;
  imageFilters: Filters;
  lutFile: string | null;
  customArgs: string;
  customExt: string;
  outputDir: string | null;
}

/** The neutral image adjustments. */
export const defaultFilters: Readonly<Filters> = Object.freeze({
  blur: 0,
  sharpen: 0,
  brightness: 1,
  saturation: 1,
  hue: 0,
  contrast: 1,
  grayscale: false,
  sepia: false,
  negate: false,
  vignette: 0,
});

/** Defaults of every key, in the record's key order. Copy before changing anything. */
export const defaultSettings: Readonly<ConversionSettings> = Object.freeze({
  presetId: 'mp4-h264',
  resolution: 'keep',
  customWidth: null,
  customHeight: null,
  fps: 'keep',
  quality: 70,
  hwAccel: false,
  trimStart: null,
  trimEnd: null,
  crop: null,
  rotate: 0,
  flipH: false,
  flipV: false,
  speed: 1,
  volume: 1,
  mute: false,
  audioTrack: null,
  subtitleFile: null,
  subtitleMode: 'soft',
  targetSizeMB: null,
  audioBitrate: 192,
  sampleRate: 'keep',
  channels: 'keep',
  metadata: Object.freeze({}) as Record<string, string>,
  stripMetadata: false,
  gifFps: 12,
  gifWidth: 480,
  frameInterval: 1,
  imageQuality: 85,
  imageFilters: Object.freeze({ ...defaultFilters }),
  lutFile: null,
  customArgs: '-i {input} -c:v libx264 -crf 23 -c:a aac {output}',
  customExt: 'mp4',
  outputDir: null,
} satisfies ConversionSettings);
