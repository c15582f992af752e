import { useState } from 'react';
import { errorText, failureAt } from '../../bridge/errors';
import { fileName, withoutExtension } from '../../shared/paths';
import { useApp } from '../app_context';
import { Field } from '../widgets/Field';
import { FilePicker } from '../widgets/FilePicker';
import {
  DEFAULT_LUT_SIZE,
  GRADED_FILTERS,
  isGradedImage,
  isJpeg,
  suggestedCubePath,
} from './lut_choices';
import { SizeSelect } from './SizeSelect';

const EXACT_APPLIED = 'Tutte le regolazioni globali di Lightroom (metodo esatto)';

/** The exact method: the identity HALD image graded in Lightroom, read back into a ".cube". */
export function ExactPanel({ hidden }: { hidden: boolean }) {
  const { store, services } = useApp();
  const [files, setFiles] = useState<string[]>([]);
  const [size, setSize] = useState<number>(DEFAULT_LUT_SIZE);
  const [error, setError] = useState('');
  const [haldError, setHaldError] = useState('');
  const [working, setWorking] = useState(false);
  const image = files[0];

  const saveHald = async () => {
    const path = await services.saveAs('Morfanto HALD.png', [{ name: 'PNG', extensions: ['png'] }]);
    if (!path) return;
    setHaldError('');
    try {
      await services.haldIdentity(path);
    } catch (failure) {
      setHaldError(failureAt(path, failure));
      return;
    }
    // The image is written: a file manager that does not open is no failure of the save.
    await services.reveal(path).catch(() => undefined);
  };

  const create = async () => {
    setWorking(true);
    try {
      const chosen = await services.saveAs(suggestedCubePath(image), [{ name: 'LUT', extensions: ['cube'] }]);
      if (!chosen) return;
      setError('');
      const output = await services.lutFromHald(image, size, chosen);
      const card = {
        file: image,
        name: withoutExtension(fileName(output)),
        output,
        applied: [EXACT_APPLIED],
        ignored: [],
        notes: [],
      };
      void store.addLutCards([card], true);
      setFiles([]);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setWorking(false);
    }
  };

  return (
    <div className="lut-panel" hidden={hidden}>
      <ol className="steps">
        <li>
          <b>Salva l&apos;immagine di riferimento</b> (una tavolozza di tutti i colori).{' '}
          <button type="button" className="btn small" onClick={saveHald}>
            Salva immagine HALD…
          </button>
          {haldError ? <p className="err">{haldError}</p> : null}
        </li>
        <li>
          <b>In Lightroom</b> importala e applica il preset. Se il preset usa chiarezza, texture,
          nitidezza, vignettatura, grana o maschere, azzerale prima di esportare: deformano la
          tavolozza.
        </li>
        <li>
          <b>Esporta</b> con: formato <i>TIFF</i> (compressione Nessuna o ZIP, non JPEG), spazio
          colore <i>sRGB</i>, profondità 16 bit, <i>senza ridimensionare</i>, nitidezza in uscita
          disattivata, nessuna filigrana.
        </li>
        <li>
          <b>Trascina qui il file esportato</b> e crea la LUT.
        </li>
      </ol>
      <FilePicker
        label="Trascina qui il TIFF esportato da Lightroom"
        files={files}
        multi={false}
        onChange={(chosen) => {
          setFiles(chosen);
          setError('');
        }}
        filters={GRADED_FILTERS}
        accept={isGradedImage}
      />
      {image && isJpeg(image) ? (
        <p className="warn">
          Un JPEG funziona ma la compressione introduce piccoli errori: se puoi, esporta in TIFF.
        </p>
      ) : null}
      <Field label="Dimensione LUT">
        <SizeSelect value={size} onChange={setSize} />
      </Field>
      {error ? <p className="err">{error}</p> : null}
      <div className="tool-actions">
        <button type="button" className="btn primary" disabled={!image || working} onClick={create}>
          {working ? 'Creazione…' : 'Crea LUT'}
        </button>
      </div>
    </div>
  );
}
