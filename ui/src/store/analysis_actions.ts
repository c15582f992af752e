// The store's actions of "Analisi audio": the cards of the analyses and their collapsed flags.
import { errorText } from '../bridge/errors';
import { createLimiter } from '../shared/limiter';
import type { AudioAnalysis } from '../tools/analyze/audio_analysis';
import { newId } from './new_id';
import type { AnalysisCard, AppState } from './state';

interface StoreAccess {
  getState(): AppState;
  setState(patch: (current: AppState) => Partial<AppState>): void;
  analyze(path: string): Promise<unknown>;
}

export function createAnalysisActions({ getState, setState, analyze }: StoreAccess) {
  // Each analysis decodes its file twice and draws a spectrogram: as many run at once as the
  // queue's concurrency setting allows, the others wait in order.
  const limiter = createLimiter(() => getState().concurrency);

  const present = (id: string) => getState().analyses.some((card) => card.id === id);

  function updateCard(id: string, change: (card: AnalysisCard) => AnalysisCard): void {
    // A card removed in the meantime stays removed.
    if (!present(id)) return;
    setState((current) => ({
      analyses: current.analyses.map((card) => (card.id === id ? change(card) : card)),
    }));
  }

  function run(card: AnalysisCard): void {
    limiter
      .run(() => {
        // Removed while it waited: its turn passes to the next one.
        if (!present(card.id)) return Promise.resolve(undefined);
        updateCard(card.id, (current) => ({ ...current, waiting: false }));
        return analyze(card.path);
      })
      .then(
        (data) => {
          updateCard(card.id, ({ waiting: _, ...current }) => ({
            ...current,
            status: 'done',
            data: data as AudioAnalysis,
          }));
        },
        (failure: unknown) => {
          updateCard(card.id, ({ waiting: _, ...current }) => ({
            ...current,
            status: 'error',
            error: errorText(failure),
          }));
        },
      );
  }

  return {
    /** New cards first, expanded, older ones collapsed; their analyses start without waiting. */
    analyzeFiles(paths: string[], switchView = true): Promise<void> {
      const cards: AnalysisCard[] = paths.map((path) => ({
        id: newId(),
        path,
        status: 'loading',
        waiting: true,
      }));
      setState((current) => ({
        analyses: [
          ...cards,
          ...current.analyses.map((card) => ({ ...card, collapsed: true })),
        ],
        ...(switchView ? { view: 'analyze' as const } : {}),
      }));
      for (const card of cards) run(card);
      return Promise.resolve();
    },
    /** Sets the card's collapsed flag, or flips it when none is given. */
    toggleAnalysis(id: string, collapsed?: boolean): void {
      updateCard(id, (card) => ({ ...card, collapsed: collapsed ?? !card.collapsed }));
    },
    collapseAllAnalyses(collapsed: boolean): void {
      setState((current) => ({
        analyses: current.analyses.map((card) => ({ ...card, collapsed })),
      }));
    },
    removeAnalysis(id: string): void {
      setState((current) => ({ analyses: current.analyses.filter((card) => card.id !== id) }));
    },
    clearAnalyses(): void {
      setState(() => ({ analyses: [] }));
    },
  };
}
