import { useState } from 'react';
import { kindOf } from '../../services/kinds';
import { useApp } from '../app_context';
import { useDropZone } from '../drop/use_drop_zone';
import { FilePicker } from '../widgets/FilePicker';
import { Icon } from '../widgets/Icon';
import { AnalysisCardView } from './AnalysisCardView';
import './analyze.css';

const AUDIO_FILTER = [
  {
    name: 'Audio',
    extensions: ['flac', 'wav', 'aiff', 'aif', 'mp3', 'm4a', 'aac', 'ogg', 'opus', 'alac', 'ape', 'wv', 'wma', 'mp4', 'mkv', 'mov'],
  },
];

const analysable = (path: string) => {
  const kind = kindOf(path);
  return kind === 'audio' || kind === 'video';
};

function HeadButtons() {
  const { store } = useApp();
  const analyses = store.select((state) => state.analyses);
  if (analyses.length === 0) return null;
  const someExpanded = analyses.some((card) => !card.collapsed);
  return (
    <div className="an-actions">
      {analyses.length > 1 ? (
        <button type="button" className="btn small" onClick={() => store.collapseAllAnalyses(someExpanded)}>
          {someExpanded ? 'Comprimi tutte' : 'Espandi tutte'}
        </button>
      ) : null}
      <button type="button" className="btn small" onClick={() => store.clearAnalyses()}>
        Pulisci
      </button>
    </div>
  );
}

/** "Analisi audio": files dropped or chosen get a card each with the analysis of their sound. */
export function AnalyzeView() {
  const { store } = useApp();
  const analyses = store.select((state) => state.analyses);
  const [zoomed, setZoomed] = useState<string | null>(null);
  const analyse = (paths: string[]) => {
    if (paths.length > 0) void store.analyzeFiles(paths, false);
  };
  const { ref, hover } = useDropZone(analyse, { accept: analysable, priority: 0 });

  return (
    <div ref={ref} className="analyze">
      <div className="analyze-head">
        <div>
          <h2>Analisi audio</h2>
          <p className="muted">
            Spettrogramma e verifica della qualità: scopre i falsi lossless (MP3 ricodificati in
            FLAC/WAV), i falsi hi-res, il clipping e misura il loudness.
          </p>
        </div>
        <HeadButtons />
      </div>
      <FilePicker
        label="Trascina qui file audio o video da analizzare"
        files={[]}
        onChange={analyse}
        filters={AUDIO_FILTER}
        accept={analysable}
      />
      <div className="analyses">
        {analyses.map((card) => (
          <AnalysisCardView key={card.id} card={card} onZoom={setZoomed} />
        ))}
      </div>
      {zoomed ? (
        <div className="spec-zoom" onClick={() => setZoomed(null)}>
          <img src={zoomed} alt="Spettrogramma" />
        </div>
      ) : null}
      {hover ? (
        <div className="analyze-drop">
          <Icon name="analyze" size={36} />
          <span>Rilascia per analizzare</span>
        </div>
      ) : null}
    </div>
  );
}
