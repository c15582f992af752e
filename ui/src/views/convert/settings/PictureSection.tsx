import type { PresetKind } from '../../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import { CUSTOM_SIDE, TARGET_SIZE_MB } from '../../../services/presets/setting_limits';
import { useApp } from '../../app_context';
import { Field } from '../../widgets/Field';
import { NumberField } from '../../widgets/NumberField';
import { Section } from '../../widgets/Section';
import { Slider } from '../../widgets/Slider';
import { Toggle } from '../../widgets/Toggle';
import { hardwareLabel, qualityWord } from '../convert_texts';
import type { Patch } from './panel_parts';

const RESOLUTIONS: [string, string][] = [
  ['keep', 'Originale'],
  ['2160', '4K (2160p)'],
  ['1440', '1440p'],
  ['1080', '1080p'],
  ['720', '720p'],
  ['480', '480p'],
  ['360', '360p'],
  ['custom', 'Personalizzata…'],
];
const FRAME_RATES = [60, 50, 30, 25, 24, 15];

/** Size, frame rate, quality, size target and hardware of a video; size and quality of an image. */
export function PictureSection({
  settings,
  patch,
  kind,
}: {
  settings: ConversionSettings;
  patch: Patch;
  kind: PresetKind;
}) {
  const caps = useApp().store.select((state) => state.caps);
  const isImage = kind === 'image';
  const isVideo = kind === 'video' || kind === 'hls';
  return (
    <Section title={isImage ? 'Immagine' : 'Video'}>
      <Field label={isImage ? 'Dimensioni (lato corto)' : 'Risoluzione'}>
        <select value={settings.resolution} onChange={(event) => patch({ resolution: event.target.value })}>
          {RESOLUTIONS.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
      </Field>
      {settings.resolution === 'custom' ? (
        <div className="grid2">
          <Field label="Larghezza">
            <NumberField
              value={settings.customWidth}
              onChange={(value) => patch({ customWidth: value })}
              {...CUSTOM_SIDE}
              placeholder="auto"
              suffix="px"
            />
          </Field>
          <Field label="Altezza">
            <NumberField
              value={settings.customHeight}
              onChange={(value) => patch({ customHeight: value })}
              {...CUSTOM_SIDE}
              placeholder="auto"
              suffix="px"
            />
          </Field>
        </div>
      ) : null}
      {isVideo ? (
        <>
          <Field label="Fotogrammi al secondo">
            <select
              value={String(settings.fps)}
              onChange={(event) =>
                patch({ fps: event.target.value === 'keep' ? 'keep' : Number(event.target.value) })
              }
            >
              <option value="keep">Originali</option>
              {FRAME_RATES.map((rate) => (
                <option key={rate} value={rate}>
                  {rate}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Qualità">
            <Slider
              value={settings.quality}
              onChange={(value) => patch({ quality: value })}
              min={0}
              max={100}
              format={qualityWord}
            />
          </Field>
          <Field
            label="Dimensione massima del file"
            hint="Calcola il bitrate per stare sotto questa dimensione (ignora la qualità)"
          >
            <NumberField
              value={settings.targetSizeMB}
              onChange={(value) => patch({ targetSizeMB: value })}
              {...TARGET_SIZE_MB}
              placeholder="nessun limite"
              suffix="MB"
            />
          </Field>
          <Toggle on={settings.hwAccel} onChange={(on) => patch({ hwAccel: on })} label={hardwareLabel(caps)} />
        </>
      ) : null}
      {isImage ? (
        <Field label="Qualità">
          <Slider
            value={settings.imageQuality}
            onChange={(value) => patch({ imageQuality: value })}
            min={1}
            max={100}
          />
        </Field>
      ) : null}
    </Section>
  );
}
