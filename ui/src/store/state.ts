import type { JobState } from '../queue/job_types';
import type { Capabilities } from '../services/capabilities';
import type { MediaInfo } from '../services/media_info';
import { builtinPresets } from '../services/presets/builtin_presets';
import type { ConversionPreset, UserPreset } from '../services/presets/conversion_preset';
import type { ConversionSettings } from '../services/presets/conversion_settings';

export type ViewId =
  | 'convert'
  | 'merge'
  | 'split'
  | 'extract'
  | 'slideshow'
  | 'analyze'
  | 'lut'
  | 'transcribe'
  | 'ocr'
  | 'tts'
  | 'pdf'
  | 'settings';

export type ToolType =
  | 'merge'
  | 'split'
  | 'extract'
  | 'slideshow'
  | 'transcribe'
  | 'ocr'
  | 'tts'
  | 'pdf';

export interface ConvertItem {
  id: string;
  path: string;
  settings: ConversionSettings;
  info?: MediaInfo;
  /** A JPEG data URL; null when none could be made. */
  thumb?: string | null;
  job?: JobState;
}

export interface ToolJob {
  id: string;
  type: ToolType;
  label: string;
  job: JobState;
}

export interface AppState {
  view: ViewId;
  luts: unknown[];
  lutSample: string | null;
  analyses: unknown[];
  items: ConvertItem[];
  selected: string[];
  toolJobs: ToolJob[];
  presets: readonly ConversionPreset[];
  userPresets: UserPreset[];
  caps: Capabilities | null;
  newPreset: string;
  outputDir: string | null;
  concurrency: number;
  autoStart: boolean;
  favorites: string[];
}

/** The state keys saved in "impostazioni.json", in the file's key order. */
export const SETTINGS_KEYS = [
  'outputDir',
  'concurrency',
  'autoStart',
  'favorites',
  'newPreset',
  'lutSample',
] as const;

export function initialState(): AppState {
  return {
    view: 'convert',
    luts: [],
    lutSample: null,
    analyses: [],
    items: [],
    selected: [],
    toolJobs: [],
    presets: builtinPresets,
    userPresets: [],
    caps: null,
    newPreset: 'auto',
    outputDir: null,
    concurrency: 2,
    autoStart: false,
    favorites: ['mp4-h264', 'mp4-hevc', 'mp3', 'img-jpg', 'gif', 'm4a-aac'],
  };
}
