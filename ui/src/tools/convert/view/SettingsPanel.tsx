import { useState, type FormEvent } from 'react';
import type { Filters } from '../../../bridge/core_types';
import { formatDuration } from '../../../shared/format';
import { fileName } from '../../../shared/paths';
import type { ConvertItem } from '../../../store/state';
import type { PresetKind } from '../../../services/presets/conversion_preset';
import {
  defaultFilters,
  type ConversionSettings,
} from '../../../services/presets/conversion_settings';
import { presetsForKind } from '../../../services/presets/preset_rules';
import { audioCodecOf } from '../encoders';
import { useApp } from '../../../views/app_context';
import { Field } from '../../../views/widgets/Field';
import { FolderPicker } from '../../../views/widgets/FolderPicker';
import { Icon } from '../../../views/widgets/Icon';
import { NumberField } from '../../../views/widgets/NumberField';
import { PresetSelect } from '../../../views/widgets/PresetSelect';
import { Section } from '../../../views/widgets/Section';
import { Slider } from '../../../views/widgets/Slider';
import { TimeField } from '../../../views/widgets/TimeField';
import { Toggle } from '../../../views/widgets/Toggle';
import {
  audioTrackLabel,
  hardwareLabel,
  qualityWord,
  selectionKind,
  sourceTag,
  streamsLine,
} from './convert_texts';

type Patch = (patch: Partial<ConversionSettings>) => void;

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
const BITRATES = [64, 96, 128, 160, 192, 256, 320];
const SAMPLE_RATES: [number, string][] = [
  [22050, '22.05'],
  [32000, '32'],
  [44100, '44.1'],
  [48000, '48'],
  [96000, '96'],
];
const METADATA_FIELDS: [string, string][] = [
  ['title', 'Titolo'],
  ['artist', 'Artista'],
  ['album', 'Album'],
  ['comment', 'Commento'],
  ['date', 'Anno / data'],
];
const SUBTITLE_FILTER = { name: 'Sottotitoli', extensions: ['srt', 'ass', 'ssa', 'vtt'] };
const LUT_FILTER = { name: 'LUT', extensions: ['cube'] };

const percent = (value: number) => `${Math.round(value * 100)}%`;
const offsetPercent = (value: number) => `${Math.round((value - 1) * 100)}%`;

function within(kind: PresetKind | undefined, ...kinds: PresetKind[]): boolean {
  return kind !== undefined && kinds.includes(kind);
}

function Head({ items }: { items: ConvertItem[] }) {
  const first = items[0];
  const info = first.info;
  return (
    <div className="settings-head">
      <h3 title={items.length > 1 ? undefined : first.path}>
        {items.length > 1 ? `${items.length} file selezionati` : (info?.name ?? fileName(first.path))}
      </h3>
      {items.length === 1 && info ? <div className="muted small">{streamsLine(info)}</div> : null}
    </div>
  );
}

function FormatSection({ items }: { items: ConvertItem[] }) {
  const { store } = useApp();
  store.select((state) => state.userPresets);
  const [name, setName] = useState<string | null>(null);
  const ids = items.map((item) => item.id);
  const settings = items[0].settings;
  const preset = store.findPreset(settings.presetId);
  const offered = presetsForKind(store.allPresets(), selectionKind(items));

  const save = async (event: FormEvent) => {
    event.preventDefault();
    const typed = (name ?? '').trim();
    if (typed === '') return;
    const id = await store.saveUserPreset(typed, settings);
    if (id) store.changePreset(ids, id);
    setName(null);
  };
  return (
    <Section
      title="Formato"
      right={
        <button type="button" className="link" onClick={() => setName('')}>
          Salva come preset
        </button>
      }
    >
      {name !== null ? (
        <form className="inline-form" onSubmit={(event) => void save(event)}>
          <input
            type="text"
            autoFocus
            placeholder="Nome del preset"
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
          <button type="submit" className="btn small primary">
            Salva
          </button>
          <button type="button" className="icon-btn" title="Chiudi" onClick={() => setName(null)}>
            <Icon name="x" size={14} />
          </button>
        </form>
      ) : null}
      <PresetSelect
        value={settings.presetId}
        onChange={(id) => store.changePreset(ids, id)}
        presets={offered}
      />
      {preset?.description ? <div className="hint">{preset.description}</div> : null}
      {preset?.group === 'Personalizzati' ? (
        <button
          type="button"
          className="link danger"
          onClick={() => void store.deleteUserPreset(preset.id).catch(() => undefined)}
        >
          Elimina questo preset
        </button>
      ) : null}
    </Section>
  );
}

function CustomSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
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

function PictureSection({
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
              placeholder="auto"
              suffix="px"
            />
          </Field>
          <Field label="Altezza">
            <NumberField
              value={settings.customHeight}
              onChange={(value) => patch({ customHeight: value })}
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
              min={0}
              step={1}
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

function GifSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
  return (
    <Section title="GIF">
      <div className="grid2">
        <Field label="Larghezza">
          <NumberField
            value={settings.gifWidth}
            onChange={(value) => patch({ gifWidth: value ?? 480 })}
            suffix="px"
          />
        </Field>
        <Field label="Fotogrammi/s">
          <NumberField
            value={settings.gifFps}
            onChange={(value) => patch({ gifFps: value ?? 12 })}
            min={1}
            max={50}
          />
        </Field>
      </div>
    </Section>
  );
}

function FramesSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
  return (
    <Section title="Fotogrammi">
      <Field label="Un fotogramma ogni">
        <NumberField
          value={settings.frameInterval}
          onChange={(value) => patch({ frameInterval: value ?? 1 })}
          min={0.04}
          step={0.5}
          suffix="secondi"
        />
      </Field>
    </Section>
  );
}

function EditSection({
  items,
  settings,
  patch,
  kind,
  onOpenEditor,
}: {
  items: ConvertItem[];
  settings: ConversionSettings;
  patch: Patch;
  kind: PresetKind;
  onOpenEditor: (id: string) => void;
}) {
  const selection = selectionKind(items);
  const imagePreset = kind === 'image';
  const duration = items[0].info?.duration;
  const crop = settings.crop;
  const geometry = within(kind, 'video', 'gif', 'hls', 'frames', 'remux', 'image');
  const editorLink =
    items.length === 1 && (selection === 'video' || selection === 'image') ? (
      <button type="button" className="link" onClick={() => onOpenEditor(items[0].id)}>
        Apri editor visivo
      </button>
    ) : undefined;
  return (
    <Section title="Modifica" right={editorLink}>
      {selection !== 'image' && !imagePreset ? (
        <div className="grid2 trim-fields">
          <Field label="Inizio">
            <TimeField value={settings.trimStart} onChange={(value) => patch({ trimStart: value })} />
          </Field>
          <Field label="Fine">
            <TimeField
              value={settings.trimEnd}
              onChange={(value) => patch({ trimEnd: value })}
              placeholder={duration !== undefined ? formatDuration(duration, true) : 'fine'}
            />
          </Field>
        </div>
      ) : null}
      {selection === 'video' && imagePreset ? (
        <Field label="Fotogramma a">
          <TimeField value={settings.trimStart} onChange={(value) => patch({ trimStart: value })} />
        </Field>
      ) : null}
      {geometry ? (
        <>
          <div className="crop-line">
            <span className="muted">Ritaglio:</span>{' '}
            {crop
              ? `${Math.round(crop.w)}×${Math.round(crop.h)} da ${Math.round(crop.x)},${Math.round(crop.y)}`
              : 'nessuno'}
            {crop ? (
              <>
                {' '}
                <button type="button" className="link" onClick={() => patch({ crop: null })}>
                  Rimuovi
                </button>
              </>
            ) : null}
          </div>
          <Field label="Rotazione e capovolgimento">
            <div className="seg">
              {([0, 90, 180, 270] as const).map((angle) => (
                <button
                  key={angle}
                  type="button"
                  className={settings.rotate === angle ? 'on' : undefined}
                  onClick={() => patch({ rotate: angle })}
                >
                  {angle}°
                </button>
              ))}
              <button
                type="button"
                title="Specchia orizzontalmente"
                className={settings.flipH ? 'on' : undefined}
                onClick={() => patch({ flipH: !settings.flipH })}
              >
                ⇋
              </button>
              <button
                type="button"
                title="Capovolgi verticalmente"
                className={settings.flipV ? 'on' : undefined}
                onClick={() => patch({ flipV: !settings.flipV })}
              >
                ⇵
              </button>
            </div>
          </Field>
        </>
      ) : null}
      {selection !== 'image' && !within(kind, 'image', 'frames', 'remux') ? (
        <Field label="Velocità">
          <Slider
            value={settings.speed}
            onChange={(value) => patch({ speed: value })}
            min={0.25}
            max={4}
            step={0.05}
            format={(value) => `${value.toFixed(2)}×`}
          />
        </Field>
      ) : null}
    </Section>
  );
}

/** A chosen file's name with "Scegli…" and a clear button. */
function FileChoice({
  path,
  none,
  chooseLabel,
  filter,
  onChange,
}: {
  path: string | null;
  none: string;
  chooseLabel: string;
  filter: { name: string; extensions: string[] };
  onChange: (path: string | null) => void;
}) {
  const { services } = useApp();
  const choose = async () => {
    const [chosen] = await services.openFiles(false, [filter]);
    if (chosen) onChange(chosen);
  };
  return (
    <div className="dirpick">
      <span className="fname" title={path ?? undefined}>
        {path ? fileName(path) : none}
      </span>
      <button type="button" className="btn small" onClick={() => void choose()}>
        {chooseLabel}
      </button>
      {path ? (
        <button type="button" className="icon-btn" title="Rimuovi" onClick={() => onChange(null)}>
          <Icon name="x" size={14} />
        </button>
      ) : null}
    </div>
  );
}

function LutSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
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

function FiltersSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
  const filters = settings.imageFilters;
  const set = <K extends keyof Filters>(key: K, value: Filters[K]) =>
    patch({ imageFilters: { ...filters, [key]: value } });
  const slider = (
    label: string,
    key: 'brightness' | 'contrast' | 'saturation' | 'hue' | 'blur' | 'sharpen' | 'vignette',
    min: number,
    max: number,
    step: number,
    format?: (value: number) => string,
  ) => (
    <Field label={label}>
      <Slider value={filters[key]} onChange={(value) => set(key, value)} min={min} max={max} step={step} format={format} />
    </Field>
  );
  return (
    <Section
      title="Filtri"
      right={
        <button type="button" className="link" onClick={() => patch({ imageFilters: { ...defaultFilters } })}>
          Azzera
        </button>
      }
    >
      {slider('Esposizione', 'brightness', 0.2, 2, 0.05, offsetPercent)}
      {slider('Contrasto', 'contrast', 0.3, 2, 0.05, offsetPercent)}
      {slider('Saturazione', 'saturation', 0, 2.5, 0.05, percent)}
      {slider('Tonalità', 'hue', -180, 180, 1, (value) => `${value}°`)}
      {slider('Sfocatura', 'blur', 0, 30, 0.5)}
      {slider('Nitidezza', 'sharpen', 0, 5, 0.1)}
      {slider('Vignettatura', 'vignette', 0, 1, 0.05, percent)}
      <div className="toggles">
        <Toggle on={filters.grayscale} onChange={(on) => set('grayscale', on)} label="Bianco e nero" />
        <Toggle on={filters.sepia} onChange={(on) => set('sepia', on)} label="Seppia" />
        <Toggle on={filters.negate} onChange={(on) => set('negate', on)} label="Negativo" />
      </div>
    </Section>
  );
}

function AudioSection({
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

function SubtitlesSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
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

function MetadataSection({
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

/** Edits the settings of every selected item at once; controls show the first item's values. */
export function SettingsPanel({
  items,
  onOpenEditor,
}: {
  items: ConvertItem[];
  onOpenEditor: (id: string) => void;
}) {
  const { store } = useApp();
  store.select((state) => state.userPresets);
  const ids = items.map((item) => item.id);
  const settings = items[0].settings;
  const kind = store.findPreset(settings.presetId)?.kind;
  const patch: Patch = (change) => store.patchItems(ids, change);

  return (
    <div className="settings-panel">
      <Head items={items} />
      <FormatSection items={items} />
      {kind === 'custom' ? <CustomSection settings={settings} patch={patch} /> : null}
      {within(kind, 'video', 'hls', 'image') ? (
        <PictureSection settings={settings} patch={patch} kind={kind!} />
      ) : null}
      {kind === 'gif' ? <GifSection settings={settings} patch={patch} /> : null}
      {kind === 'frames' ? <FramesSection settings={settings} patch={patch} /> : null}
      {within(kind, 'video', 'gif', 'hls', 'frames', 'remux', 'audio', 'image') ? (
        <EditSection items={items} settings={settings} patch={patch} kind={kind!} onOpenEditor={onOpenEditor} />
      ) : null}
      {within(kind, 'video', 'hls', 'image', 'gif', 'frames') ? (
        <LutSection settings={settings} patch={patch} />
      ) : null}
      {kind === 'image' ? <FiltersSection settings={settings} patch={patch} /> : null}
      {within(kind, 'audio', 'video', 'hls') ? (
        <AudioSection items={items} settings={settings} patch={patch} kind={kind!} />
      ) : null}
      {within(kind, 'video', 'hls') ? <SubtitlesSection settings={settings} patch={patch} /> : null}
      {kind !== 'frames' && kind !== 'hls' ? (
        <MetadataSection items={items} settings={settings} patch={patch} />
      ) : null}
      <Section title="Destinazione">
        <FolderPicker value={settings.outputDir} onChange={(folder) => patch({ outputDir: folder })} />
      </Section>
    </div>
  );
}
