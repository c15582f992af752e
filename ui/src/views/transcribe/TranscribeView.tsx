import { useState } from 'react';
import { fileName } from '../../shared/paths';
import {
  DEFAULT_LANGUAGE,
  DEFAULT_MODEL,
  LANGUAGES,
  MODELS,
  type TranscriptFormat,
} from '../../tools/transcribe/transcription_choices';
import type { TranscribeOptions } from '../../tools/transcribe/transcribe_file';
import { useApp } from '../app_context';
import { AUDIO_AND_VIDEO_FILTER, isAudioOrVideo } from '../shell/file_filters';
import { ToolLayout } from '../shell/ToolLayout';
import { Field } from '../widgets/Field';
import { FilePicker } from '../widgets/FilePicker';
import { FolderPicker } from '../widgets/FolderPicker';
import { ChoiceToggles } from '../widgets/ChoiceToggles';

const FORMAT_TOGGLES: readonly { value: TranscriptFormat; label: string }[] = [
  { value: 'srt', label: 'Sottotitoli SRT' },
  { value: 'vtt', label: 'Sottotitoli WebVTT' },
  { value: 'txt', label: 'Testo semplice' },
];

/** "Trascrivi": speech in audio or video files into subtitles or text, one job per file. */
export function TranscribeView() {
  const { store, services } = useApp();
  const [files, setFiles] = useState<string[]>([]);
  const [model, setModel] = useState(DEFAULT_MODEL);
  const [language, setLanguage] = useState(DEFAULT_LANGUAGE);
  // In the order switched on: the files are written in this order.
  const [formats, setFormats] = useState<string[]>(['srt', 'txt']);
  const [outputDir, setOutputDir] = useState<string | null>(null);

  const start = () => {
    for (const file of files) {
      const options: TranscribeOptions = { file, model, language, formats, outputDir };
      store.queueToolJob('transcribe', fileName(file), (id) =>
        services.transcribe(id, { ...options }),
      );
    }
  };

  return (
    <ToolLayout
      type="transcribe"
      title="Trascrivi"
      intro="Trasforma il parlato in testo o sottotitoli con Whisper, direttamente sul tuo computer. Il modello si scarica una volta sola al primo utilizzo."
      actions={
        <button
          type="button"
          className="btn primary"
          disabled={files.length === 0 || formats.length === 0}
          onClick={start}
        >
          {'Trascrivi ' + (files.length > 1 ? `${files.length} file` : '')}
        </button>
      }
    >
      <FilePicker
        label="Trascina qui audio o video"
        files={files}
        onChange={setFiles}
        filters={[AUDIO_AND_VIDEO_FILTER]}
        accept={isAudioOrVideo}
      />
      <Field label="Modello">
        <select value={model} onChange={(event) => setModel(event.target.value)}>
          {MODELS.map((entry) => (
            <option key={entry.key} value={entry.key}>
              {entry.label}
            </option>
          ))}
        </select>
      </Field>
      <Field label="Lingua parlata">
        <select value={language} onChange={(event) => setLanguage(event.target.value)}>
          {LANGUAGES.map((entry) => (
            <option key={entry.key} value={entry.key}>
              {entry.label}
            </option>
          ))}
        </select>
      </Field>
      <Field label="Salva come" group>
        <ChoiceToggles options={FORMAT_TOGGLES} chosen={formats} onChange={setFormats} />
      </Field>
      <Field label="Destinazione" group>
        <FolderPicker value={outputDir} onChange={setOutputDir} />
      </Field>
    </ToolLayout>
  );
}
