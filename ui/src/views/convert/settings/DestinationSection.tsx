import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import { FolderPicker } from '../../widgets/FolderPicker';
import { Section } from '../../widgets/Section';
import type { Patch } from './panel_parts';

/** The output folder of the selected items. */
export function DestinationSection({
  settings,
  patch,
}: {
  settings: ConversionSettings;
  patch: Patch;
}) {
  return (
    <Section title="Destinazione">
      <FolderPicker
        value={settings.outputDir}
        onChange={(folder) => patch({ outputDir: folder })}
      />
    </Section>
  );
}
