import type { ConversionPreset } from '../../services/presets/conversion_preset';

export interface ExtraOption {
  value: string;
  label: string;
}

/** Presets grouped in the order in which their groups first occur in the list. */
export function PresetSelect({
  value,
  onChange,
  presets,
  extra = [],
}: {
  value: string;
  onChange: (id: string) => void;
  presets: readonly ConversionPreset[];
  extra?: ExtraOption[];
}) {
  const groups = new Map<string, ConversionPreset[]>();
  for (const preset of presets) {
    const members = groups.get(preset.group) ?? [];
    members.push(preset);
    groups.set(preset.group, members);
  }
  return (
    <select value={value} onChange={(event) => onChange(event.target.value)}>
      {extra.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
      {[...groups].map(([group, members]) => (
        <optgroup key={group} label={group}>
          {members.map((preset) => (
            <option key={preset.id} value={preset.id}>
              {preset.name}
            </option>
          ))}
        </optgroup>
      ))}
    </select>
  );
}
