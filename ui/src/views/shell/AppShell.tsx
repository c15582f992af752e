import type { ReactNode } from 'react';
import type { ViewId } from '../../store/state';
import { useApp } from '../app_context';
import { ConvertView } from '../convert/ConvertView';
import { DropOverlay } from './DropOverlay';
import { PendingView } from './PendingView';
import { SettingsView } from './SettingsView';
import { Sidebar } from './Sidebar';
import { VIEWS } from './view_table';

function viewFor(id: ViewId): ReactNode {
  if (id === 'convert') return <ConvertView />;
  if (id === 'settings') return <SettingsView />;
  const entry = VIEWS.find((candidate) => candidate.id === id);
  return <PendingView title={entry?.label ?? ''} />;
}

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
  return <>{viewFor(id)}</>;
}
