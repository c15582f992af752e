import { useEffect, useState } from 'react';
import type { Voice } from '../../bridge/core_types';
import { fileName } from '../../shared/paths';
import type { SpeakOptions } from '../../tools/tts/speak_text';
import { DEFAULT_SPEECH_FORMAT, SPEECH_FORMATS } from '../../tools/tts/speech_formats';
import { preferredVoice, readingEstimate } from '../../tools/tts/speech_texts';
import { useApp } from '../app_context';
import { ToolLayout } from '../shell/ToolLayout';
import { Field } from '../widgets/Field';
import { Slider } from '../widgets/Slider';

/** "Testo → voce": a typed text spoken into an audio file chosen in the save dialog. */
export function TtsView() {
  const { store, services } = useApp();
  const [text, setText] = useState('');
  const [voices, setVoices] = useState<Voice[]>([]);
  // Empty: the system's default voice.
  const [voice, setVoice] = useState('');
  const [speed, setSpeed] = useState(1);
  const [format, setFormat] = useState(DEFAULT_SPEECH_FORMAT);

  useEffect(() => {
    let shown = true;
    services.voices().then(
      (list) => {
        if (!shown) return;
        setVoices(list);
        setVoice(preferredVoice(list));
      },
      () => undefined,
    );
    return () => {
      shown = false;
    };
  }, [services]);

  const estimate = readingEstimate(text, speed);

  const create = async () => {
    // The choices at the press; no voice key means the system's default voice.
    const chosen = { text, rate: speed, format, ...(voice !== '' ? { voice } : {}) };
    const output = await services.saveAs(`Narrazione.${format}`, [
      { name: format.toUpperCase(), extensions: [format] },
    ]);
    if (!output) return;
    const options: SpeakOptions = { ...chosen, output };
    store.queueToolJob('tts', fileName(output), (id) => services.tts(id, { ...options }), {
      labelIsOutput: true,
    });
  };

  return (
    <ToolLayout
      type="tts"
      title="Testo → voce"
      intro="Legge un testo ad alta voce con le voci installate nel sistema e lo salva come file audio."
      actions={
        <button
          type="button"
          className="btn primary"
          disabled={text.trim() === ''}
          onClick={() => void create()}
        >
          Crea audio
        </button>
      }
    >
      <textarea
        rows={10}
        placeholder="Scrivi o incolla il testo da leggere…"
        value={text}
        onChange={(event) => setText(event.target.value)}
      />
      {estimate !== null ? <div className="muted small">{estimate}</div> : null}
      <Field label="Voce">
        <select value={voice} onChange={(event) => setVoice(event.target.value)}>
          <option value="">Predefinita di sistema</option>
          {voices.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {entry.label}
            </option>
          ))}
        </select>
      </Field>
      <Field label="Velocità">
        <Slider
          value={speed}
          onChange={setSpeed}
          min={0.5}
          max={2}
          step={0.05}
          format={(value) => `${value.toFixed(2)}×`}
        />
      </Field>
      <Field label="Formato">
        <select value={format} onChange={(event) => setFormat(event.target.value)}>
          {SPEECH_FORMATS.map((entry) => (
            <option key={entry.key} value={entry.key}>
              {entry.label}
            </option>
          ))}
        </select>
      </Field>
    </ToolLayout>
  );
}
