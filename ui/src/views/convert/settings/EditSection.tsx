import type { PresetKind } from '../../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import { formatDuration } from '../../../shared/format';
import type { ConvertItem } from '../../../store/state';
import { Field } from '../../widgets/Field';
import { Section } from '../../widgets/Section';
import { Slider } from '../../widgets/Slider';
import { TimeField } from '../../widgets/TimeField';
import { selectionKind } from '../convert_texts';
import { within, type Patch } from './panel_parts';
import { useTrimProblem } from './use_trim_problem';

/** Trim, frame time, crop, rotation, mirrors and speed, with the link to the editor. */
export function EditSection({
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
  // Every selected file gets this trim: when it leaves nothing of one of them, say why.
  const problem = useTrimProblem(items, kind);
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
      {problem ? <p className="warn">{problem}</p> : null}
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
