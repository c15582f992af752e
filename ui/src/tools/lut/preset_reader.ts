// Reading a preset file's text into its name and settings, in either of the two preset formats.
import type { Preset, PresetValues } from './preset_values';
import { readLrtemplate } from './lrtemplate_reader';
import { readXmp } from './xmp_reader';

/** The preset's name and settings; odd content is read as far as it goes, never refused. */
export function parsePreset(text: string, fileName: string): Preset {
  const values: PresetValues = new Map();
  const isXmp = text.includes('<x:xmpmeta') || text.includes('crs:');
  const found = isXmp ? readXmp(text, values) : readLrtemplate(text, values);
  return { name: found ?? fileName.replace(/\.(xmp|lrtemplate)$/i, ''), values };
}
