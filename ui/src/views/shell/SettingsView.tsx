import { useApp } from '../app_context';
import { Field } from '../widgets/Field';
import { NumberField } from '../widgets/NumberField';

function systemLines(caps: ReturnType<typeof useCapabilities>): string[] {
  if (!caps) return ['Rilevamento…', 'Encoder hardware: …', 'AV1: …', 'Sintesi vocale: …'];
  return [
    caps.ffmpegVersion,
    'Encoder hardware: ' +
      (caps.hwEncoders.length > 0 ? caps.hwEncoders.join(', ') : 'nessuno disponibile'),
    'AV1: ' + (caps.av1Encoder ?? 'non disponibile'),
    'Sintesi vocale: ' + (caps.ttsAvailable ? 'disponibile' : 'non disponibile'),
  ];
}

function useCapabilities() {
  return useApp().store.select((state) => state.caps);
}

/** Concurrency held to a whole 1–8; an empty input means 2. */
export function concurrencyFromInput(value: number | null): number {
  if (value === null || !Number.isFinite(value)) return 2;
  return Math.min(8, Math.max(1, Math.floor(value + 0.5)));
}

export function SettingsView() {
  const { store, services } = useApp();
  const caps = useCapabilities();
  const concurrency = store.select((state) => state.concurrency);
  const favorites = store.select((state) => state.favorites);
  store.select((state) => state.userPresets);
  const presets = store.allPresets();

  const setConcurrency = (value: number | null) => {
    const count = concurrencyFromInput(value);
    store.setState({ concurrency: count });
    services.setConcurrency(count);
  };
  const toggleFavourite = (id: string, on: boolean) =>
    store.setState((current) => ({
      favorites: on
        ? [...current.favorites.filter((other) => other !== id), id]
        : current.favorites.filter((other) => other !== id),
    }));

  return (
    <div className="tool">
      <div className="tool-form">
        <h2>Impostazioni</h2>
        <Field
          label="Conversioni in parallelo"
          hint="Più di 2–3 conviene solo con molti core o file piccoli"
        >
          <NumberField value={concurrency} onChange={setConcurrency} min={1} max={8} step={1} whole />
        </Field>
        <Field
          group
          label="Formati preferiti"
          hint="Compaiono come zone di rilascio quando trascini i file nella finestra"
        >
          <span className="fav-grid">
            {presets.map((preset) => (
              <label className="fav" key={preset.id}>
                <input
                  type="checkbox"
                  checked={favorites.includes(preset.id)}
                  onChange={(event) => toggleFavourite(preset.id, event.target.checked)}
                />
                {preset.name}
              </label>
            ))}
          </span>
        </Field>
        <h4>Sistema</h4>
        <ul className="sysinfo">
          {systemLines(caps).map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
      </div>
    </div>
  );
}
