import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import { FRAME_INTERVAL } from '../../../services/presets/setting_limits';
import { Field } from '../../widgets/Field';
import { NumberField } from '../../widgets/NumberField';
import { Section } from '../../widgets/Section';
import type { Patch } from './panel_parts';

/** How often a frame is exported. */
export function FramesSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
  return (
    <Section title="Fotogrammi">
      <Field label="Un fotogramma ogni">
        <NumberField
          value={settings.frameInterval}
          onChange={(value) => patch({ frameInterval: value ?? 1 })}
          {...FRAME_INTERVAL}
          step={0.5}
          suffix="secondi"
        />
      </Field>
    </Section>
  );
}
