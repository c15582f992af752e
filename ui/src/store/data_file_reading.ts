// What the data files may put into the state: only known keys with the right types, so a
// hand-edited or damaged file cannot break the window.
import { clampConcurrency } from '../queue/job_queue';
import type { UserPreset } from '../services/presets/conversion_preset';
import type { AppState } from './state';

type SettingsPatch = Partial<Pick<AppState, 'outputDir' | 'concurrency' | 'autoStart' | 'favorites' | 'newPreset' | 'lutSample'>>;

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function textOrNull(value: unknown): value is string | null {
  return value === null || typeof value === 'string';
}

export function readSettings(content: unknown): SettingsPatch {
  if (!isObject(content)) return {};
  const patch: SettingsPatch = {};
  if ('outputDir' in content && textOrNull(content.outputDir)) patch.outputDir = content.outputDir;
  if (typeof content.concurrency === 'number' && Number.isFinite(content.concurrency)) {
    patch.concurrency = clampConcurrency(content.concurrency, 2);
  }
  if (typeof content.autoStart === 'boolean') patch.autoStart = content.autoStart;
  if (
    Array.isArray(content.favorites) &&
    content.favorites.every((id) => typeof id === 'string')
  ) {
    patch.favorites = content.favorites as string[];
  }
  if (typeof content.newPreset === 'string') patch.newPreset = content.newPreset;
  if ('lutSample' in content && textOrNull(content.lutSample)) patch.lutSample = content.lutSample;
  return patch;
}

function isUserPreset(entry: unknown): entry is UserPreset {
  if (!isObject(entry) || !isObject(entry.preset) || !isObject(entry.settings)) return false;
  const { id, name, kind, ext } = entry.preset;
  return [id, name, kind, ext].every((value) => typeof value === 'string');
}

/**
 * The presets of the file's list, and apart from them the entries that are not presets: those
 * are kept out of the store but written back with it, so a save never drops what it could not read.
 */
export function readUserPresets(content: unknown): { presets: UserPreset[]; unreadable: unknown[] } {
  if (!Array.isArray(content)) return { presets: [], unreadable: [] };
  return {
    presets: content.filter(isUserPreset),
    unreadable: content.filter((entry) => !isUserPreset(entry)),
  };
}
