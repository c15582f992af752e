import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import { Section } from '../../widgets/Section';
import { FileChoice } from './FileChoice';
import type { Patch } from './panel_parts';

const SUBTITLE_FILTER = { name: 'Sottotitoli', extensions: ['srt', 'ass', 'ssa', 'vtt'] };

/** A subtitle file, as a separate track or drawn into the picture. */
export function SubtitlesSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
  return (
    <Section title="Sottotitoli">
      <FileChoice
        path={settings.subtitleFile}
        none="Nessun file"
        chooseLabel="Scegli…"
        filter={SUBTITLE_FILTER}
        onChange={(path) => patch({ subtitleFile: path })}
      />
      {settings.subtitleFile ? (
        <div className="seg">
          <button
            type="button"
            className={settings.subtitleMode === 'soft' ? 'on' : undefined}
            onClick={() => patch({ subtitleMode: 'soft' })}
          >
            Traccia separata
          </button>
          <button
            type="button"
            className={settings.subtitleMode === 'burn' ? 'on' : undefined}
            onClick={() => patch({ subtitleMode: 'burn' })}
          >
            Impressi nel video
          </button>
        </div>
      ) : null}
    </Section>
  );
}
