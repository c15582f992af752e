import type { ViewId } from '../../store/state';
import { useApp } from '../app_context';
import { VIEWS } from '../tool_list';
import { DropOverlay } from './DropOverlay';
import { Sidebar } from './Sidebar';

/** The sidebar, the one view shown, and in the Convert view the drop overlay. */
export function AppShell() {
  const view = useApp().store.select((state) => state.view);
  return (
    <div className="app">
      <Sidebar />
      <main className={view === 'convert' ? 'content convert-view' : 'content'}>
        <ViewHost key={view} id={view} />
      </main>
      {view === 'convert' ? <DropOverlay /> : null}
    </div>
  );
}

/** Keyed by view id, so a view is built afresh each time it is shown. */
function ViewHost({ id }: { id: ViewId }) {
  const View = VIEWS.find((entry) => entry.id === id)?.View;
  return View ? <View /> : null;
}
