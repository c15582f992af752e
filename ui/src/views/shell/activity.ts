import type { AppState, ViewId } from '../../store/state';

const ACTIVE = new Set(['running', 'queued']);

/** Whether work of the view is waiting or running (its entry then shows the activity dot). */
export function hasActivity(state: Pick<AppState, 'items' | 'toolJobs'>, view: ViewId): boolean {
  if (view === 'convert') {
    return state.items.some((item) => item.job !== undefined && ACTIVE.has(item.job.status));
  }
  return state.toolJobs.some((entry) => entry.type === view && ACTIVE.has(entry.job.status));
}
