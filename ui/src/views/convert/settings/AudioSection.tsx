import type { PresetKind } from '../../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import type { ConvertItem } from '../../../store/state';
import { useApp } from '../../app_context';
import { Field } from '../../widgets/Field';
import { Section } from '../../widgets/Section';
import { Slider } from '../../widgets/Slider';
import { Toggle } from '../../widgets/Toggle';
import { audioCodecOf } from '../../../tools/convert/encoders';
import { audioTrackLabel } from '../convert_texts';
import { percent, type Patch } from './panel_parts';

const BITRATES = [64, 96, 128, 160, 192, 256, 320];
const SAMPLE_RATES: [number, string][] = [
  [22050, '22.05'],
  [32000, '32'],
  [44100, '44.1'],
  [48000, '48'],
  [96000, '96'],
];

/** Track, volume, muting, bitrate (for codecs that take one), sample rate and channels. */
export function AudioSection({
  items,
  settings,
  patch,
  kind,
}: {
  items: ConvertItem[];
  settings: ConversionSettings;
  patch: Patch;
  kind: PresetKind;
}) {
  const { store } = useApp();
  const preset = store.findPreset(settings.presetId);
  const audioStreams = items[0].info?.streams.filter((stream) => stream.type === 'audio') ?? [];
  const showTracks = items.length === 1 && audioStreams.length > 1;
  const takesBitrate = audioCodecOf(preset?.acodec).bitrate;
  return (
    <Section title="Audio">
      {showTracks ? (
        <Field label="Traccia audio">
          <select
            value={settings.audioTrack === null ? '' : String(settings.audioTrack)}
            onChange={(event) =>
              patch({ audioTrack: event.target.value === '' ? null : Number(event.target.value) })
            }
          >
            <option value="">Prima traccia</option>
            {audioStreams.map((stream, at) => (
              <option key={stream.index} value={stream.index}>
                {audioTrackLabel(stream, at + 1)}
              </option>
            ))}
          </select>
        </Field>
      ) : null}
      <Field label="Volume">
        <Slider value={settings.volume} onChange={(value) => patch({ volume: value })} min={0} max={3} step={0.05} format={percent} />
      </Field>
      {kind === 'video' || kind === 'hls' ? (
        <Toggle on={settings.mute} onChange={(on) => patch({ mute: on })} label="Rimuovi l'audio" />
      ) : null}
      {takesBitrate ? (
        <Field label="Bitrate">
          <select
            value={settings.audioBitrate}
            onChange={(event) => patch({ audioBitrate: Number(event.target.value) })}
          >
            {BITRATES.map((rate) => (
              <option key={rate} value={rate}>
                {rate} kbps
              </option>
            ))}
          </select>
        </Field>
      ) : null}
      <div className="grid2">
        <Field label="Frequenza">
          <select
            value={String(settings.sampleRate)}
            onChange={(event) =>
              patch({ sampleRate: event.target.value === 'keep' ? 'keep' : Number(event.target.value) })
            }
          >
            <option value="keep">Originale</option>
            {SAMPLE_RATES.map(([rate, khz]) => (
              <option key={rate} value={rate}>
                {khz} kHz
              </option>
            ))}
          </select>
        </Field>
        <Field label="Canali">
          <select
            value={String(settings.channels)}
            onChange={(event) =>
              patch({
                channels: event.target.value === 'keep' ? 'keep' : (Number(event.target.value) as 1 | 2),
              })
            }
          >
            <option value="keep">Originali</option>
            <option value="2">Stereo</option>
            <option value="1">Mono</option>
          </select>
        </Field>
      </div>
    </Section>
  );
}
