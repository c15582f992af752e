import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import { Field } from '../../widgets/Field';
import { Section } from '../../widgets/Section';
import type { Patch } from './panel_parts';

/** The user's own ffmpeg arguments and output extension. */
export function CustomSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
  return (
    <Section title="Comando FFmpeg">
      <textarea
        rows={4}
        spellCheck={false}
        value={settings.customArgs}
        onChange={(event) => patch({ customArgs: event.target.value })}
      />
      <Field label="Estensione file in uscita">
        <input
          type="text"
          value={settings.customExt}
          onChange={(event) => patch({ customExt: event.target.value })}
        />
      </Field>
      <div className="hint">Usa {'{input}'} e {'{output}'} come segnaposto.</div>
    </Section>
  );
}
