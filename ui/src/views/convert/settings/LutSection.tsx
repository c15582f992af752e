import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import { Section } from '../../widgets/Section';
import { FileChoice } from './FileChoice';
import type { Patch } from './panel_parts';

const LUT_FILTER = { name: 'LUT', extensions: ['cube'] };

/** The colour look-up table applied to the picture. */
export function LutSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
  return (
    <Section title="LUT colore">
      <FileChoice
        path={settings.lutFile}
        none="Nessuna"
        chooseLabel="Scegli .cube…"
        filter={LUT_FILTER}
        onChange={(path) => patch({ lutFile: path })}
      />
      <div className="hint">
        Applica un look da file .cube (anche quelli creati da un preset Lightroom). Le LUT sono
        pensate per immagini in sRGB/Rec.709, non per video LOG.
      </div>
    </Section>
  );
}
