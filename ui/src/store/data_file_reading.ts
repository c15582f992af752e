// What the user presets file may put into the state: only entries shaped like presets, so a
// hand-edited or damaged file cannot break the window.
import type { UserPreset } from '../services/presets/conversion_preset';

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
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
