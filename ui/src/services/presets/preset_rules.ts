import type { MediaKind } from '../kinds';
import type { ConversionPreset } from './conversion_preset';

/** The preset a new file of this kind gets while the choice is automatic. */
export function defaultPresetForKind(kind: MediaKind): string {
  if (kind === 'audio') return 'mp3';
  if (kind === 'image') return 'img-jpg';
  return 'mp4-h264';
}

/** The presets offered for files of this kind, in list order. */
export function presetsForKind(
  presets: readonly ConversionPreset[],
  kind: MediaKind,
): ConversionPreset[] {
  if (kind === 'audio') {
    return presets.filter((p) => p.kind === 'audio' || p.kind === 'custom' || p.kind === 'remux');
  }
  if (kind === 'image') return presets.filter((p) => p.kind === 'image');
  return [...presets];
}
