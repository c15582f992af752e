import { useCallback, useRef, useSyncExternalStore } from 'react';
import type { AppState } from './state';

interface Selectable {
  getState(): AppState;
  subscribe(listener: () => void): () => void;
}

type Selector<T> = (state: AppState) => T;

/**
 * A view's subscription: the selector's result on the current state. The view is drawn again
 * after a change only when that result is no longer the same value (compared by identity).
 */
export function useSelect<T>(store: Selectable, selector: Selector<T>): T {
  const latest = useRef(selector);
  latest.current = selector;
  const cache = useRef<{ state: AppState; selector: Selector<T>; result: T } | null>(null);
  const snapshot = useCallback(() => {
    const state = store.getState();
    const cached = cache.current;
    if (cached && cached.state === state && cached.selector === latest.current) {
      return cached.result;
    }
    let result = latest.current(state);
    if (cached && Object.is(cached.result, result)) result = cached.result;
    cache.current = { state, selector: latest.current, result };
    return result;
  }, [store]);
  return useSyncExternalStore(store.subscribe, snapshot);
}
