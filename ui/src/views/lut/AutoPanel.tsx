import { useState } from 'react';
import { useApp } from '../app_context';
import { Field } from '../widgets/Field';
import { FilePicker } from '../widgets/FilePicker';
import { FolderPicker } from '../widgets/FolderPicker';
import { DEFAULT_LUT_SIZE, isPresetFile, PRESET_FILTERS } from './lut_choices';
import { SizeSelect } from './SizeSelect';

/** The automatic method: presets read by the colour model, one ".cube" each. */
export function AutoPanel({ hidden }: { hidden: boolean }) {
  const { store, services } = useApp();
  const [files, setFiles] = useState<string[]>([]);
  const [size, setSize] = useState<number>(DEFAULT_LUT_SIZE);
  const [folder, setFolder] = useState<string | null>(null);
  const [working, setWorking] = useState(false);

  const create = async () => {
    setWorking(true);
    try {
      const results = await services.lutFromPresets(files, size, folder);
      void store.addLutCards(results, false);
      setFiles([]);
    } finally {
      setWorking(false);
    }
  };

  const label = working ? 'Creazione…' : files.length > 1 ? `Crea ${files.length} LUT` : 'Crea LUT';
  return (
    <div className="lut-panel" hidden={hidden}>
      <p className="hint">
        Legge le regolazioni del preset e le ricostruisce: esposizione, contrasto, luci/ombre, curve,
        HSL, color grading, bilanciamento del bianco, bianco e nero. È un&apos;approssimazione: per un
        risultato identico a Lightroom usa la modalità &quot;Esatto&quot;.
      </p>
      <FilePicker
        label="Trascina qui i preset (.xmp o .lrtemplate)"
        files={files}
        onChange={setFiles}
        filters={PRESET_FILTERS}
        accept={isPresetFile}
      />
      <div className="lut-fields">
        <Field label="Dimensione LUT">
          <SizeSelect value={size} onChange={setSize} />
        </Field>
        <Field group label="Destinazione">
          <FolderPicker value={folder} onChange={setFolder} />
        </Field>
      </div>
      <div className="tool-actions">
        <button
          type="button"
          className="btn primary"
          disabled={files.length === 0 || working}
          onClick={create}
        >
          {label}
        </button>
      </div>
    </div>
  );
}
