import { describe, expect, it } from 'vitest';
import type { PresetKind } from './conversion_preset';
import { defaultSettings, type ConversionSettings } from './conversion_settings';
import { settingsProblem } from './setting_limits';

const settings = (patch: Record<string, unknown>) => ({ ...defaultSettings, ...patch }) as ConversionSettings;

describe('settingsProblem', () => {
  // [stored values, preset kind, the refusal or null]
  const rows: [Record<string, unknown>, PresetKind, string | null][] = [
    [{}, 'gif', null],
    [{ gifFps: 0 }, 'gif', '"Fotogrammi/s" della GIF deve essere tra 1 e 50, non 0'],
    [{ gifFps: -5 }, 'gif', '"Fotogrammi/s" della GIF deve essere tra 1 e 50, non -5'],
    [{ gifFps: 12.5 }, 'gif', null],
    [{ gifFps: '12' }, 'gif', '"Fotogrammi/s" della GIF: il valore non è un numero'],
    [{ gifFps: null }, 'gif', '"Fotogrammi/s" della GIF: il valore non è un numero'],
    [{ gifWidth: -5 }, 'gif', '"Larghezza" della GIF deve essere tra 16 e 4096, non -5'],
    [{ gifWidth: 0.001 }, 'gif', '"Larghezza" della GIF deve essere tra 16 e 4096, non 0.001'],
    [{ gifWidth: 10000 }, 'gif', '"Larghezza" della GIF deve essere tra 16 e 4096, non 10000'],
    [{ gifWidth: Number.NaN }, 'gif', '"Larghezza" della GIF: il valore non è un numero'],
    [{ gifWidth: -5 }, 'video', null],
    [{ frameInterval: 0 }, 'frames', '"Un fotogramma ogni" deve essere tra 0.04 e 3600, non 0'],
    [{ frameInterval: 0.5 }, 'frames', null],
    [{ frameInterval: 0 }, 'gif', null],
    [{ resolution: 'custom', customWidth: -5 }, 'video', '"Larghezza" della risoluzione deve essere tra 2 e 16384, non -5'],
    [{ resolution: 'custom', customHeight: 1 }, 'image', '"Altezza" della risoluzione deve essere tra 2 e 16384, non 1'],
    [{ resolution: 'custom', customWidth: 2.5 }, 'frames', null],
    [{ resolution: 'custom', customWidth: null, customHeight: 0 }, 'hls', null],
    [{ resolution: '720', customWidth: -5 }, 'video', null],
    [{ resolution: 'custom', customWidth: -5 }, 'audio', null],
    [{ targetSizeMB: -5 }, 'video', '"Dimensione massima del file" deve essere tra 0.01 e 100000, non -5'],
    [{ targetSizeMB: 0 }, 'video', null],
    [{ targetSizeMB: 0.25 }, 'video', null],
    [{ targetSizeMB: 1e9 }, 'video', '"Dimensione massima del file" deve essere tra 0.01 e 100000, non 1000000000'],
    [{ targetSizeMB: -5 }, 'hls', null],
  ];
  it.each(rows)('%j with a %s preset', (patch, kind, expected) => {
    expect(settingsProblem(settings(patch), kind)).toBe(expected);
  });
});
