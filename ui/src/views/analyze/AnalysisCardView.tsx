import { useState } from 'react';
import { fileName } from '../../shared/paths';
import type { AudioAnalysis } from '../../tools/analyze/audio_analysis';
import type { AnalysisCard } from '../../store/state';
import { useApp } from '../app_context';
import { Icon } from '../widgets/Icon';
import { analysisMetrics, collapsedSummary } from './analysis_metrics';
import { saveSpectrogram } from './save_spectrogram';

function CloseButton({ id }: { id: string }) {
  const { store } = useApp();
  return (
    <button type="button" className="icon-btn" title="Chiudi" onClick={() => store.removeAnalysis(id)}>
      <Icon name="x" size={14} />
    </button>
  );
}

function Verdict({ a }: { a: AudioAnalysis }) {
  return (
    <span className={`verdict ${a.verdict}`}>
      <span className="vdot" />
      {a.estimate}
    </span>
  );
}

function Metrics({ a }: { a: AudioAnalysis }) {
  return (
    <div className="metrics">
      {analysisMetrics(a).map((metric) => (
        <div key={metric.label} className={metric.warn ? 'metric warn-m' : 'metric'}>
          <span className="m-label">{metric.label}</span>
          <span className="m-value">{metric.bold ? <strong>{metric.value}</strong> : metric.value}</span>
          {metric.hint ? <span className="m-hint">{metric.hint}</span> : null}
        </div>
      ))}
    </div>
  );
}

function FinishedCard({ card, a, onZoom }: { card: AnalysisCard; a: AudioAnalysis; onZoom: (src: string) => void }) {
  const { store, services } = useApp();
  const expanded = !card.collapsed;
  const [saveError, setSaveError] = useState('');
  const save = async () => {
    setSaveError('');
    setSaveError((await saveSpectrogram(services, a)) ?? '');
  };
  return (
    <div className={expanded ? 'an-card' : 'an-card collapsed'} data-status="done">
      <div className="an-top">
        <div
          className="an-toggle"
          title={expanded ? 'Comprimi' : 'Espandi'}
          onClick={() => store.toggleAnalysis(card.id)}
        >
          <span className={expanded ? 'chev open' : 'chev'}>›</span>
          <span className="an-title">{a.name}</span>
          <Verdict a={a} />
          {expanded ? null : <span className="an-sub muted">{collapsedSummary(a)}</span>}
        </div>
        <div className="an-actions">
          <button type="button" className="btn small" onClick={() => void save()}>
            Salva spettrogramma
          </button>
          <CloseButton id={card.id} />
        </div>
      </div>
      {saveError ? <p className="err">{saveError}</p> : null}
      {expanded ? (
        <>
          <p className={`verdict-text ${a.verdict}`}>{a.verdictText}</p>
          <Metrics a={a} />
          <img
            className="spectrogram"
            src={a.spectrogram}
            alt="Spettrogramma"
            title="Clic per ingrandire"
            onClick={() => onZoom(a.spectrogram)}
          />
          {a.spectrogramNote ? <p className="spectrogram-note muted">{a.spectrogramNote}</p> : null}
        </>
      ) : null}
    </div>
  );
}

/** One analysis: waiting or running, failed, or its results. */
export function AnalysisCardView({ card, onZoom }: { card: AnalysisCard; onZoom: (src: string) => void }) {
  if (card.status === 'done' && card.data) return <FinishedCard card={card} a={card.data} onZoom={onZoom} />;
  return (
    <div className="an-card" data-status={card.status}>
      <div className="an-top">
        <span className="an-title">{fileName(card.path)}</span>
        <div className="an-actions">
          <CloseButton id={card.id} />
        </div>
      </div>
      {card.status === 'error' ? (
        <p className="err">{card.error}</p>
      ) : (
        <p className="muted">{card.waiting ? 'In attesa…' : 'Analisi in corso…'}</p>
      )}
    </div>
  );
}
