import { useEffect, useState } from 'react';
import type { MediaInfo } from '../../services/media_info';
import { kindOf } from '../../services/kinds';
import { formatDuration } from '../../shared/format';
import { fileName, folderOf, joinPath, withoutExtension } from '../../shared/paths';
import { fitName } from '../../tools/naming/name_length';
import { useApp } from '../app_context';
import { AUDIO_AND_VIDEO_FILTER, isAudioOrVideo } from '../shell/file_filters';
import { ToolLayout } from '../shell/ToolLayout';
import { Field } from '../widgets/Field';
import { FilePicker } from '../widgets/FilePicker';
import { Toggle } from '../widgets/Toggle';
import { MERGE_FORMATS, homogeneous } from './merge_texts';

const DIFFERENT_TEXT = 'I file sembrano diversi tra loro: senza ricodifica il risultato potrebbe non essere valido.';
const ALIKE_TEXT = "I file sono omogenei: puoi disattivare la ricodifica per un'unione istantanea e senza perdita.";

export function MergeView() {
  const { store, services } = useApp();
  const [files, setFiles] = useState<string[]>([]);
  const [format, setFormat] = useState('mp4');
  const [reencode, setReencode] = useState(true);
  const [probes, setProbes] = useState<MediaInfo[]>([]);

  useEffect(() => {
    let current = true;
    services.probe(files).then((infos) => {
      if (current) setProbes(infos);
    });
    if (files.length > 0 && kindOf(files[0]) === 'audio') setFormat((chosen) => (chosen === 'mp4' ? 'mp3' : chosen));
    return () => {
      current = false;
    };
  }, [files, services]);

  const total = probes.reduce((sum, info) => sum + (info.duration ?? 0), 0);
  const alike = homogeneous(probes);

  const start = async () => {
    const first = files[0];
    const ending = ` unito.${format}`;
    const defaultPath = joinPath(folderOf(first), fitName(withoutExtension(fileName(first)) + ending, ending));
    const output = await services.saveAs(defaultPath, [{ name: format.toUpperCase(), extensions: [format] }]);
    if (!output) return;
    const options = { files, output, reencode };
    store.queueToolJob('merge', fileName(output), (id) => services.merge(id, options), {
      labelIsOutput: true,
    });
  };

  return (
    <ToolLayout
      type="merge"
      title="Unisci"
      intro="Unisce più video o audio in un unico file, nell'ordine indicato."
      actions={
        <button type="button" className="btn primary" disabled={files.length < 2} onClick={start}>
          Unisci {files.length > 1 ? `${files.length} file` : ''}
        </button>
      }
    >
      <FilePicker
        label="Trascina qui i file da unire"
        files={files}
        onChange={setFiles}
        filters={[AUDIO_AND_VIDEO_FILTER]}
        accept={isAudioOrVideo}
      />
      {files.length > 1 ? <p className="muted small">Durata totale {formatDuration(total)}</p> : null}
      <Field label="Formato in uscita">
        <select value={format} onChange={(event) => setFormat(event.target.value)}>
          {MERGE_FORMATS.map((ext) => (
            <option key={ext} value={ext}>
              {ext.toUpperCase()}
            </option>
          ))}
        </select>
      </Field>
      <Toggle on={reencode} onChange={setReencode} label="Ricodifica (necessario se i file hanno formati o risoluzioni diverse)" />
      {!reencode && files.length > 1 && !alike ? <p className="warn">{DIFFERENT_TEXT}</p> : null}
      {reencode && alike ? <p className="hint">{ALIKE_TEXT}</p> : null}
    </ToolLayout>
  );
}
