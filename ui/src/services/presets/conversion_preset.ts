import type { ConversionSettings } from './conversion_settings';

export type PresetKind = 'video' | 'gif' | 'audio' | 'image' | 'frames' | 'hls' | 'remux' | 'custom';

export interface ConversionPreset {
  id: string;
  name: string;
  group: string;
  kind: PresetKind;
  ext: string;
  vcodec?: string;
  acodec?: string;
  format?: string;
  description?: string;
  defaults?: Partial<ConversionSettings>;
  builtin?: boolean;
}

/** A preset the user saved, with the settings it was saved with. */
export interface UserPreset {
  preset: ConversionPreset;
  settings: Partial<ConversionSettings>;
}
