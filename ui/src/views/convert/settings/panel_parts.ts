// What the settings panel's sections share.
import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import type { PresetKind } from '../../../services/presets/conversion_preset';

/** Applies a change to every selected item. */
export type Patch = (patch: Partial<ConversionSettings>) => void;

export const percent = (value: number) => `${Math.round(value * 100)}%`;

export function within(kind: PresetKind | undefined, ...kinds: PresetKind[]): boolean {
  return kind !== undefined && kinds.includes(kind);
}
