import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import { GIF_FPS, GIF_WIDTH } from '../../../services/presets/setting_limits';
import { Field } from '../../widgets/Field';
import { NumberField } from '../../widgets/NumberField';
import { Section } from '../../widgets/Section';
import type { Patch } from './panel_parts';

/** Width and frame rate of an animated GIF. */
export function GifSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
  return (
    <Section title="GIF">
      <div className="grid2">
        <Field label="Larghezza">
          <NumberField
            value={settings.gifWidth}
            onChange={(value) => patch({ gifWidth: value ?? 480 })}
            {...GIF_WIDTH}
            suffix="px"
          />
        </Field>
        <Field label="Fotogrammi/s">
          <NumberField
            value={settings.gifFps}
            onChange={(value) => patch({ gifFps: value ?? 12 })}
            {...GIF_FPS}
          />
        </Field>
      </div>
    </Section>
  );
}
