import { useEffect, useState } from 'react';
import type { MediaInfo } from '../../services/media_info';
import { fileName } from '../../shared/paths';
import { useApp } from '../app_context';
import { AUDIO_AND_VIDEO_FILTER, isAudioOrVideo } from '../shell/file_filters';
import { ToolLayout } from '../shell/ToolLayout';
import { Field } from '../widgets/Field';
import { FilePicker } from '../widgets/FilePicker';
import { FolderPicker } from '../widgets/FolderPicker';
import { streamDetails, streamTypeName } from './stream_label';

export function ExtractView() {
  const { store, services } = useApp();
  const [file, setFile] = useState<string | null>(null);
  const [probe, setProbe] = useState<MediaInfo | null>(null);
  const [ticked, setTicked] = useState<number[]>([]);
  const [outputDir, setOutputDir] = useState<string | null>(null);

  useEffect(() => {
    setProbe(null);
    setTicked([]);
    if (!file) return;
    let current = true;
    services.probe([file]).then(([info]) => {
      if (current) setProbe(info);
    });
    return () => {
      current = false;
    };
  }, [file, services]);

  const toggle = (index: number, on: boolean) =>
    setTicked((list) => (on ? [...list.filter((entry) => entry !== index), index] : list.filter((entry) => entry !== index)));

  const start = () => {
    if (!file) return;
    const options = { file, streamIndexes: ticked, outputDir };
    store.queueToolJob('extract', fileName(file), (id) => services.extract(id, options));
  };

  return (
    <ToolLayout
      type="extract"
      title="Estrai tracce"
      intro="Salva singole tracce audio, video o sottotitoli senza ricodificarle: nessuna perdita di qualità."
      actions={
        <button type="button" className="btn primary" disabled={ticked.length === 0} onClick={start}>
          Estrai {ticked.length > 0 ? `${ticked.length} tracce` : ''}
        </button>
      }
    >
      <FilePicker
        label="Trascina qui il file"
        files={file ? [file] : []}
        onChange={(files) => setFile(files[0] ?? null)}
        multi={false}
        filters={[AUDIO_AND_VIDEO_FILTER]}
        accept={isAudioOrVideo}
      />
      {probe ? (
        <div className="streams">
          {probe.streams
            .filter((stream) => stream.type !== 'data')
            .map((stream) => (
              <label key={stream.index}>
                <input
                  type="checkbox"
                  checked={ticked.includes(stream.index)}
                  onChange={(event) => toggle(stream.index, event.target.checked)}
                />
                <span>
                  <b>{streamTypeName(stream)}</b>
                  {streamDetails(stream)}
                </span>
              </label>
            ))}
        </div>
      ) : null}
      <Field label="Destinazione" group>
        <FolderPicker value={outputDir} onChange={setOutputDir} />
      </Field>
    </ToolLayout>
  );
}
