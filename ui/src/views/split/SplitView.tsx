import { useEffect, useState } from 'react';
import type { MediaInfo } from '../../services/media_info';
import { formatDuration } from '../../shared/format';
import { fileName } from '../../shared/paths';
import { useApp } from '../app_context';
import { AUDIO_AND_VIDEO_FILTER, isAudioOrVideo } from '../shell/file_filters';
import { ToolLayout } from '../shell/ToolLayout';
import { Field } from '../widgets/Field';
import { FilePicker } from '../widgets/FilePicker';
import { FolderPicker } from '../widgets/FolderPicker';
import { NumberField } from '../widgets/NumberField';
import { Toggle } from '../widgets/Toggle';
import { PART_SECONDS } from '../../tools/split/split_file';
import { cutPointsProblem, parseCutPoints, partCount, splitButtonText } from './split_texts';

type Mode = 'duration' | 'times' | 'cue';

const MODES: [Mode, string][] = [
  ['duration', 'Ogni N secondi'],
  ['times', 'In punti precisi'],
  ['cue', 'File CUE'],
];

const CUE_FILTER = { name: 'CUE', extensions: ['cue'] };

export function SplitView() {
  const { store, services } = useApp();
  const [file, setFile] = useState<string | null>(null);
  const [mode, setMode] = useState<Mode>('duration');
  const [seconds, setSeconds] = useState<number | null>(60);
  const [cutText, setCutText] = useState('');
  const [cueFile, setCueFile] = useState<string | null>(null);
  const [reencode, setReencode] = useState(false);
  const [outputDir, setOutputDir] = useState<string | null>(null);
  const [probe, setProbe] = useState<MediaInfo | null>(null);

  useEffect(() => {
    setProbe(null);
    if (!file) return;
    let current = true;
    services.probe([file]).then(([info]) => {
      if (current) setProbe(info);
    });
    return () => {
      current = false;
    };
  }, [file, services]);

  const cutPoints = parseCutPoints(cutText);
  const parts = partCount(mode, probe?.duration, seconds, cutPoints);
  const pointsProblem = mode === 'times' ? cutPointsProblem(probe, cutPoints) : null;
  // By cut points, the parts are counted only once the probed duration places a point inside the file.
  const ready = file !== null && !(mode === 'cue' && !cueFile) && !(mode === 'times' && parts === null);

  const start = () => {
    if (!file) return;
    const options = {
      mode,
      segmentSeconds: seconds ?? 60,
      times: cutPoints,
      cueFile,
      reencode,
      outputDir,
    };
    store.queueToolJob('split', fileName(file), (id) => services.split(id, file, options));
  };

  return (
    <ToolLayout
      type="split"
      title="Dividi"
      intro="Divide un file in più parti per durata, in punti precisi o seguendo un file CUE."
      actions={
        <button type="button" className="btn primary" disabled={!ready} onClick={start}>
          {splitButtonText(parts)}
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
      {probe?.duration ? <p className="muted small">Durata {formatDuration(probe.duration, true)}</p> : null}
      <div className="seg">
        {MODES.map(([value, label]) => (
          <button key={value} type="button" className={mode === value ? 'on' : ''} onClick={() => setMode(value)}>
            {label}
          </button>
        ))}
      </div>
      {mode === 'duration' ? (
        <Field label="Durata di ogni parte">
          <NumberField value={seconds} onChange={setSeconds} {...PART_SECONDS} suffix="secondi" />
        </Field>
      ) : null}
      {mode === 'times' ? (
        <Field label="Punti di taglio" hint="Separati da virgola, es. 1:30, 4:05.5, 12:00">
          <input type="text" value={cutText} placeholder="1:30, 4:05" onChange={(event) => setCutText(event.target.value)} />
        </Field>
      ) : null}
      {pointsProblem ? <p className="warn">{pointsProblem}</p> : null}
      {mode === 'cue' ? (
        <FilePicker
          label="Trascina qui il file .cue"
          files={cueFile ? [cueFile] : []}
          onChange={(files) => setCueFile(files[0] ?? null)}
          multi={false}
          filters={[CUE_FILTER]}
        />
      ) : null}
      <Toggle
        on={reencode}
        onChange={setReencode}
        label={
          mode === 'cue'
            ? 'Converti le tracce in FLAC'
            : 'Taglio preciso (ricodifica; senza, il taglio cade sul fotogramma chiave più vicino)'
        }
      />
      <Field label="Destinazione" group>
        <FolderPicker value={outputDir} onChange={setOutputDir} />
      </Field>
    </ToolLayout>
  );
}
