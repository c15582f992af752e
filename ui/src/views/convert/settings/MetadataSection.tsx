import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import type { ConvertItem } from '../../../store/state';
import { Field } from '../../widgets/Field';
import { Section } from '../../widgets/Section';
import { Toggle } from '../../widgets/Toggle';
import { sourceTag } from '../convert_texts';
import type { Patch } from './panel_parts';

const METADATA_FIELDS: [string, string][] = [
  ['title', 'Titolo'],
  ['artist', 'Artista'],
  ['album', 'Album'],
  ['comment', 'Commento'],
  ['date', 'Anno / data'],
];

/** The tags written, and whether the source's own are dropped. */
export function MetadataSection({
  items,
  settings,
  patch,
}: {
  items: ConvertItem[];
  settings: ConversionSettings;
  patch: Patch;
}) {
  const single = items.length === 1;
  return (
    <Section title="Metadati">
      {METADATA_FIELDS.map(([key, label]) => (
        <Field key={key} label={label}>
          <input
            type="text"
            value={settings.metadata[key] ?? ''}
            placeholder={single ? sourceTag(items[0].info, key) : ''}
            onChange={(event) => patch({ metadata: { ...settings.metadata, [key]: event.target.value } })}
          />
        </Field>
      ))}
      <Toggle
        on={settings.stripMetadata}
        onChange={(on) => patch({ stripMetadata: on })}
        label="Rimuovi tutti i metadati originali"
      />
    </Section>
  );
}
