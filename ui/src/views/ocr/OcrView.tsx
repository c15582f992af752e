import { useState } from 'react';
import { fileName } from '../../shared/paths';
import type { RecognizeOptions } from '../../tools/ocr/recognize_images';
import { useApp } from '../app_context';
import { IMAGE_FILTER, isImage } from '../shell/file_filters';
import { ToolLayout } from '../shell/ToolLayout';
import { Field } from '../widgets/Field';
import { FilePicker } from '../widgets/FilePicker';
import { FolderPicker } from '../widgets/FolderPicker';
import { ChoiceToggles } from '../widgets/ChoiceToggles';

const LANGUAGE_TOGGLES = [
  { value: 'ita', label: 'Italiano' },
  { value: 'eng', label: 'Inglese' },
] as const;

/** "Testo da immagine (OCR)": the text of images into ".txt" files, one job for all images. */
export function OcrView() {
  const { store, services } = useApp();
  const [files, setFiles] = useState<string[]>([]);
  const [languages, setLanguages] = useState<string[]>(['ita', 'eng']);
  const [outputDir, setOutputDir] = useState<string | null>(null);

  const start = () => {
    const options: RecognizeOptions = { files: [...files], languages: [...languages], outputDir };
    const label = files.length > 1 ? `${files.length} immagini` : fileName(files[0]);
    store.queueToolJob('ocr', label, (id) => services.ocr(id, { ...options }));
  };

  return (
    <ToolLayout
      type="ocr"
      title="Testo da immagine (OCR)"
      intro="Riconosce il testo nelle immagini (scansioni, foto di documenti, screenshot) e lo salva in un file .txt. Funziona offline."
      actions={
        <button
          type="button"
          className="btn primary"
          disabled={files.length === 0 || languages.length === 0}
          onClick={start}
        >
          Riconosci testo
        </button>
      }
    >
      <FilePicker
        label="Trascina qui le immagini"
        files={files}
        onChange={setFiles}
        filters={[IMAGE_FILTER]}
        accept={isImage}
      />
      <Field label="Lingue del testo" group>
        <ChoiceToggles options={LANGUAGE_TOGGLES} chosen={languages} onChange={setLanguages} />
      </Field>
      <Field label="Destinazione" group>
        <FolderPicker value={outputDir} onChange={setOutputDir} />
      </Field>
    </ToolLayout>
  );
}
