// The limits of the settings typed into number fields, shared by the settings panel (which brings
// a typed value inside them) and the conversion engine (which refuses a stored value outside them:
// the settings file and user presets may hold anything).
import type { NumberRule } from '../../shared/number_rule';
import { ruleProblem } from '../../shared/number_rule';
import type { PresetKind } from './conversion_preset';
import type { ConversionSettings } from './conversion_settings';

/** A custom side of 1 would be made even to 0, which ffmpeg reads as "the source's size". */
export const CUSTOM_SIDE: NumberRule = { min: 2, max: 16384, whole: true };
/**
 * Fractions are real targets (0.25 MB for a short clip). The maximum is far above any real
 * target; a larger one overflows the encoders' bit-rate fields on short clips.
 */
export const TARGET_SIZE_MB: NumberRule = { min: 0.01, max: 100000 };
export const GIF_WIDTH: NumberRule = { min: 16, max: 4096, whole: true };
/** A rate of 0 makes ffmpeg's fps filter divide by zero. */
export const GIF_FPS: NumberRule = { min: 1, max: 50, whole: true };
/** One frame every 0.04 s is 25 a second, already more than a frame export needs. */
export const FRAME_INTERVAL: NumberRule = { min: 0.04, max: 3600 };

type NumberKey = 'customWidth' | 'customHeight' | 'targetSizeMB' | 'gifWidth' | 'gifFps' | 'frameInterval';

interface Limit {
  key: NumberKey;
  label: string;
  rule: NumberRule;
  /** A blank field, kept as null, means "none" (auto size, no size limit); so does a stored 0. */
  blank?: boolean;
  reads: (kind: PresetKind, settings: ConversionSettings) => boolean;
}

const customSize = (kind: PresetKind, settings: ConversionSettings) =>
  settings.resolution === 'custom' && ['video', 'hls', 'gif', 'frames', 'image'].includes(kind);

const LIMITS: Limit[] = [
  { key: 'customWidth', label: '"Larghezza" della risoluzione', rule: CUSTOM_SIDE, blank: true, reads: customSize },
  { key: 'customHeight', label: '"Altezza" della risoluzione', rule: CUSTOM_SIDE, blank: true, reads: customSize },
  {
    key: 'targetSizeMB',
    label: '"Dimensione massima del file"',
    rule: TARGET_SIZE_MB,
    blank: true,
    reads: (kind) => kind === 'video',
  },
  { key: 'gifWidth', label: '"Larghezza" della GIF', rule: GIF_WIDTH, reads: (kind) => kind === 'gif' },
  { key: 'gifFps', label: '"Fotogrammi/s" della GIF', rule: GIF_FPS, reads: (kind) => kind === 'gif' },
  { key: 'frameInterval', label: '"Un fotogramma ogni"', rule: FRAME_INTERVAL, reads: (kind) => kind === 'frames' },
];

/**
 * Why a setting that a preset of this kind reads lies outside its field's limits, or null. A 0 in
 * a field that may be blank keeps the meaning it always had in stored presets: none.
 */
export function settingsProblem(settings: ConversionSettings, kind: PresetKind): string | null {
  for (const limit of LIMITS) {
    if (!limit.reads(kind, settings)) continue;
    const value: unknown = settings[limit.key];
    if (limit.blank && (value === null || value === undefined || value === 0)) continue;
    const problem = ruleProblem(limit.label, value, limit.rule);
    if (problem) return problem;
  }
  return null;
}
