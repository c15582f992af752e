import { useState, type FormEvent } from 'react';
import { presetsForKind } from '../../../services/presets/preset_rules';
import type { ConvertItem } from '../../../store/state';
import { useApp } from '../../app_context';
import { Icon } from '../../widgets/Icon';
import { PresetSelect } from '../../widgets/PresetSelect';
import { Section } from '../../widgets/Section';
import { selectionKind } from '../convert_texts';

/** The preset of the selection, saving it as a user preset, and deleting a user preset. */
export function FormatSection({ items }: { items: ConvertItem[] }) {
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
