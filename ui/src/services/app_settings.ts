// The application settings kept in "impostazioni.json": one table gives each key its default and
// how it is read back, so the keys, their order, their types and their checks live here alone.
import { clampConcurrency } from '../queue/job_queue';

/** The content of "impostazioni.json". */
export interface AppSettings {
  outputDir: string | null;
  concurrency: number;
  autoStart: boolean;
  favorites: string[];
  newPreset: string;
  lutSample: string | null;
}

interface SettingRule<T> {
  initial: () => T;
  /** The value a file's entry gives, or undefined when its type is wrong (the key is then left out). */
  read: (value: unknown) => T | undefined;
}

const textOrNull = (value: unknown): string | null | undefined =>
  value === null || typeof value === 'string' ? value : undefined;

// In the file's key order. A hand-edited or damaged file cannot put a wrong type into the state.
const RULES: { [Key in keyof AppSettings]: SettingRule<AppSettings[Key]> } = {
  outputDir: { initial: () => null, read: textOrNull },
  concurrency: {
    initial: () => 2,
    read: (value) =>
      typeof value === 'number' && Number.isFinite(value) ? clampConcurrency(value, 2) : undefined,
  },
  autoStart: {
    initial: () => false,
    read: (value) => (typeof value === 'boolean' ? value : undefined),
  },
  favorites: {
    initial: () => ['mp4-h264', 'mp4-hevc', 'mp3', 'img-jpg', 'gif', 'm4a-aac'],
    read: (value) =>
      Array.isArray(value) && value.every((id) => typeof id === 'string') ? value : undefined,
  },
  newPreset: {
    initial: () => 'auto',
    read: (value) => (typeof value === 'string' ? value : undefined),
  },
  lutSample: { initial: () => null, read: textOrNull },
};

/** The keys of "impostazioni.json", in the file's key order. */
export const SETTINGS_KEYS = Object.keys(RULES) as readonly (keyof AppSettings)[];

/** The settings a first start has. */
export function initialSettings(): AppSettings {
  const settings: Record<string, unknown> = {};
  for (const key of SETTINGS_KEYS) settings[key] = RULES[key].initial();
  return settings as unknown as AppSettings;
}

/** The settings keys of a larger record, in the file's key order. */
export function settingsOf(source: AppSettings): AppSettings {
  const settings: Record<string, unknown> = {};
  for (const key of SETTINGS_KEYS) settings[key] = source[key];
  return settings as unknown as AppSettings;
}

/** What a settings file may put into the state: only known keys whose values have the right type. */
export function readSettings(content: unknown): Partial<AppSettings> {
  if (content === null || typeof content !== 'object' || Array.isArray(content)) return {};
  const entries = content as Record<string, unknown>;
  const patch: Record<string, unknown> = {};
  for (const key of SETTINGS_KEYS) {
    const value = RULES[key].read(entries[key]);
    if (value !== undefined) patch[key] = value;
  }
  return patch as Partial<AppSettings>;
}
