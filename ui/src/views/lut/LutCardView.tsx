import { useState } from 'react';
import { fileName } from '../../shared/paths';
import type { LutCard } from '../../store/lut_cards';
import { useApp } from '../app_context';
import { Icon } from '../widgets/Icon';

/** Before and after on the sample image: the original is clipped to the slider's share. */
function Comparison({ before, after }: { before: string; after: string }) {
  const [split, setSplit] = useState(50);
  return (
    <div className="compare">
      <img src={after} alt="Con la LUT" draggable={false} />
      <img
        className="compare-before"
        src={before}
        alt="Originale"
        draggable={false}
        style={{ clipPath: `inset(0 ${100 - split}% 0 0)` }}
      />
      <div className="compare-line" style={{ left: `${split}%` }} />
      <span className="compare-label left">Originale</span>
      <span className="compare-label right">Con LUT</span>
      <input
        type="range"
        min={0}
        max={100}
        value={split}
        aria-label="Confronto"
        onChange={(event) => setSplit(Number(event.target.value))}
      />
    </div>
  );
}

function Chips({ title, labels, chip }: { title: string; labels: string[]; chip: string }) {
  if (labels.length === 0) return null;
  return (
    <div className="chips">
      <span className="muted small">{title}</span>
      {labels.map((label) => (
        <span key={label} className={chip}>
          {label}
        </span>
      ))}
    </div>
  );
}

export function LutCardView({ card, hasSample }: { card: LutCard; hasSample: boolean }) {
  const { store, services } = useApp();
  const remove = () =>
    store.setState((current) => ({ luts: current.luts.filter((other) => other.id !== card.id) }));
  return (
    <li className="lut-card">
      <div className="lut-card-head">
        <div className="lut-card-title">
          <h3>{card.name}</h3>
          <span className="muted small">{fileName(card.output ?? card.file)}</span>
        </div>
        {card.output ? (
          <button type="button" className="btn small" onClick={() => services.reveal(card.output!)}>
            <Icon name="folder" size={14} /> Mostra .cube
          </button>
        ) : null}
        <button type="button" className="icon-btn" title="Chiudi" onClick={remove}>
          <Icon name="x" size={16} />
        </button>
      </div>
      {card.error !== undefined ? (
        <p className="err">{card.error}</p>
      ) : (
        <>
          <Chips title="Convertito:" labels={card.applied} chip="ok-chip" />
          <Chips title="Non traducibile in una LUT:" labels={card.ignored} chip="warn-chip" />
          {card.notes.map((note) => (
            <p key={note} className="hint">
              {note}
            </p>
          ))}
          {card.preview ? (
            <Comparison before={card.preview.before} after={card.preview.after} />
          ) : !hasSample ? (
            <p className="hint">
              Scegli un&apos;immagine di prova qui sopra per vedere l&apos;anteprima prima/dopo.
            </p>
          ) : null}
        </>
      )}
    </li>
  );
}
