import type { SystemBridge } from '../bridge/system_bridge';
import { joinPath } from '../shared/paths';

export const SETTINGS_FILE = 'impostazioni.json';
export const USER_PRESETS_FILE = 'preset-personalizzati.json';

export interface DataFiles {
  /** The file's JSON, or the fallback when it is missing, unreadable or not JSON. */
  read<T>(name: string, fallback: T): Promise<T>;
  /** Writes the value as JSON indented by two blanks, without a final newline. */
  write(name: string, value: unknown): Promise<void>;
}

/** Files in the data folder. Writes of one file run one after another, in the order asked. */
export function createDataFiles(bridge: () => SystemBridge): DataFiles {
  const lastWrite = new Map<string, Promise<unknown>>();

  async function pathOf(name: string): Promise<string> {
    return joinPath(await bridge().dataDir(), name);
  }

  async function writeNow(name: string, text: string): Promise<void> {
    const folder = await bridge().dataDir();
    await bridge().mkdirp(folder);
    await bridge().writeText(joinPath(folder, name), text);
  }

  return {
    async read<T>(name: string, fallback: T): Promise<T> {
      try {
        return JSON.parse(await bridge().readText(await pathOf(name))) as T;
      } catch {
        return fallback;
      }
    },
    write(name, value) {
      const text = JSON.stringify(value, null, 2);
      const previous = lastWrite.get(name) ?? Promise.resolve();
      const write = previous.catch(() => undefined).then(() => writeNow(name, text));
      lastWrite.set(name, write);
      return write;
    },
  };
}
