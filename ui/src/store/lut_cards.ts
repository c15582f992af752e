// The LUT tool's cards: one per ".cube" made (or per preset that failed), newest first, never
// saved; and their before/after previews on the sample image, made one at a time in card order.
import type { LutResult } from '../services/engines';
import type { ServiceLayer } from '../services/service_layer';
import { newId } from './new_id';
import type { AppState } from './state';

export interface LutCard extends LutResult {
  id: string;
  exact: boolean;
  preview?: { before: string; after: string };
}

interface CardStore {
  getState(): AppState;
  setState(patch: (current: AppState) => Partial<AppState>): void;
}

export function lutCardActions(store: CardStore, services: Pick<ServiceLayer, 'lutPreview'>) {
  /** Makes the previews of the cards given (all when none are), on the current sample image. */
  async function refreshLutPreviews(ids?: readonly string[]): Promise<void> {
    const sample = store.getState().lutSample;
    if (!sample) return;
    const wanted = ids ? new Set(ids) : null;
    for (const card of store.getState().luts) {
      if (!card.output || (wanted && !wanted.has(card.id))) continue;
      try {
        const preview = await services.lutPreview(sample, card.output);
        store.setState((current) => ({
          luts: current.luts.map((other) => (other.id === card.id ? { ...other, preview } : other)),
        }));
      } catch {
        // The card keeps whatever preview it had.
      }
    }
  }

  /** Puts new cards in front, in their own order, and makes their previews. */
  function addLutCards(results: readonly LutResult[], exact = false): Promise<void> {
    const cards: LutCard[] = results.map((result) => ({ ...result, id: newId(), exact }));
    store.setState((current) => ({ luts: [...cards, ...current.luts] }));
    return refreshLutPreviews(cards.map((card) => card.id));
  }

  return { addLutCards, refreshLutPreviews };
}
