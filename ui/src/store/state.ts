import type { JobState } from '../queue/job_types';
import { initialSettings, type AppSettings } from '../services/app_settings';
import type { Capabilities } from '../services/capabilities';
import type { MediaInfo } from '../services/media_info';
import { builtinPresets } from '../services/presets/builtin_presets';
import type { ConversionPreset, UserPreset } from '../services/presets/conversion_preset';
import type { ConversionSettings } from '../services/presets/conversion_settings';
import type { AudioAnalysis } from '../tools/analyze/audio_analysis';
import type { LutCard } from './lut_cards';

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

/** One file of "Analisi audio", newest first in `analyses`. */
export interface AnalysisCard {
  id: string;
  path: string;
  status: 'loading' | 'done' | 'error';
  /** The result, once done. */
  data?: AudioAnalysis;
  /** The failure's text, once failed. */
  error?: string;
  /** Absent means expanded. */
  collapsed?: boolean;
  /** While loading: true until a place among the analyses that run at once is free. */
  waiting?: boolean;
}

export interface ToolJob {
  id: string;
  type: ToolType;
  label: string;
  /** The label names the job's one output: once done, it names the file actually written. */
  labelIsOutput?: boolean;
  job: JobState;
}

/** The store's state: the application settings (saved) and everything the views share. */
export interface AppState extends AppSettings {
  view: ViewId;
  luts: LutCard[];
  analyses: AnalysisCard[];
  items: ConvertItem[];
  selected: string[];
  toolJobs: ToolJob[];
  presets: readonly ConversionPreset[];
  userPresets: UserPreset[];
  caps: Capabilities | null;
}

export function initialState(): AppState {
  return {
    view: 'convert',
    luts: [],
    analyses: [],
    items: [],
    selected: [],
    toolJobs: [],
    presets: builtinPresets,
    userPresets: [],
    caps: null,
    ...initialSettings(),
  };
}
