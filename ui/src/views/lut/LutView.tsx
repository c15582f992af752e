import { useState } from 'react';
import { fileName } from '../../shared/paths';
import { useApp } from '../app_context';
import { AutoPanel } from './AutoPanel';
import { ExactPanel } from './ExactPanel';
import { SAMPLE_FILTERS } from './lut_choices';
import { LutCardView } from './LutCardView';
import './lut.css';

/** "Preset → LUT": the two methods, the sample image of the previews, and the cards. */
export function LutView() {
  const { store, services } = useApp();
  const cards = store.select((state) => state.luts);
  const sample = store.select((state) => state.lutSample);
  const [exact, setExact] = useState(false);

  const chooseSample = async () => {
    const [chosen] = await services.openFiles(false, SAMPLE_FILTERS);
    if (!chosen) return;
    store.setState({ lutSample: chosen });
    void store.refreshLutPreviews();
  };

  return (
    <div className="tool">
      <div className="tool-form lut-view">
        <div className="lut-head">
          <h2>Preset Lightroom → LUT</h2>
          {cards.length > 0 ? (
            <button type="button" className="btn small" onClick={() => store.setState({ luts: [] })}>
              Pulisci
            </button>
          ) : null}
        </div>
        <p className="muted">
          Trasforma i preset di Lightroom in LUT <b>.cube</b>, utilizzabili in Photomator, Affinity,
          DaVinci Resolve, Final Cut, Premiere e in Morfanto stesso (foto e video).
        </p>
        <div className="seg">
          <button type="button" className={exact ? '' : 'on'} onClick={() => setExact(false)}>
            Automatico (dal file del preset)
          </button>
          <button type="button" className={exact ? 'on' : ''} onClick={() => setExact(true)}>
            Esatto (con Lightroom)
          </button>
        </div>
        {/* Both stay drawn, so that a run going on in one keeps its flag when the other is shown. */}
        <AutoPanel hidden={exact} />
        <ExactPanel hidden={!exact} />
        <div className="sample-line">
          <span>Immagine di prova per l&apos;anteprima:</span>
          <span className="fname" title={sample ?? undefined}>
            {sample ? fileName(sample) : 'nessuna'}
          </span>
          <button type="button" className="btn small" onClick={chooseSample}>
            Scegli…
          </button>
        </div>
        <ul className="lut-cards">
          {cards.map((card) => (
            <LutCardView key={card.id} card={card} hasSample={Boolean(sample)} />
          ))}
        </ul>
      </div>
    </div>
  );
}
