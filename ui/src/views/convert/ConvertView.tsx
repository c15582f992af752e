import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { useApp } from '../app_context';
import { FolderPicker } from '../widgets/FolderPicker';
import { Icon } from '../widgets/Icon';
import { PresetSelect } from '../widgets/PresetSelect';
import { Toggle } from '../widgets/Toggle';
import { EditorSlot } from './EditorSlot';
import { QueueRow } from './QueueRow';
import { SettingsPanel } from './settings/SettingsPanel';
import { isActive, selectionAfterClick } from './convert_texts';
import './convert.css';

const AUTO_OPTION = [{ value: 'auto', label: 'Automatico (in base al tipo)' }];

/** Whether a key press belongs to a text field or a select rather than to the queue. */
function typingInField(): boolean {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement)) return false;
  return (
    focused.tagName === 'INPUT' ||
    focused.tagName === 'TEXTAREA' ||
    focused.tagName === 'SELECT' ||
    focused.isContentEditable
  );
}

function Toolbar({ onAdd }: { onAdd: () => void }) {
  const { store, services } = useApp();
  const items = store.select((state) => state.items);
  const newPreset = store.select((state) => state.newPreset);
  const autoStart = store.select((state) => state.autoStart);
  store.select((state) => state.userPresets);
  const anyActive = items.some(isActive);
  return (
    <div className="toolbar">
      <div className="toolbar-group">
        <span className="muted small">Nuovi file in</span>
        <PresetSelect
          value={newPreset}
          onChange={(id) => store.setState({ newPreset: id })}
          presets={store.allPresets()}
          extra={AUTO_OPTION}
        />
        <Toggle on={autoStart} onChange={(on) => store.setState({ autoStart: on })} label="Avvia subito" />
      </div>
      <div className="spacer" />
      <div className="toolbar-group">
        <button type="button" className="btn" onClick={onAdd}>
          <Icon name="plus" size={16} /> Aggiungi
        </button>
        {anyActive ? (
          <button type="button" className="btn danger" onClick={() => services.cancelAll()}>
            <Icon name="stop" size={16} /> Ferma tutto
          </button>
        ) : (
          <button
            type="button"
            className="btn primary"
            disabled={items.length === 0}
            onClick={() => store.startAll()}
          >
            <Icon name="play" size={16} /> Converti tutto
          </button>
        )}
      </div>
    </div>
  );
}

function EmptyQueue({ onAdd }: { onAdd: () => void }) {
  return (
    <div className="empty" onClick={onAdd}>
      <div className="empty-icon">
        <Icon name="convert" size={44} />
      </div>
      <h3>Trascina qui video, audio o immagini</h3>
      <p className="muted">
        oppure fai clic per sceglierli. Puoi lasciarli sopra un formato preferito per convertirli
        subito.
      </p>
    </div>
  );
}

function StatusBar() {
  const { store } = useApp();
  const items = store.select((state) => state.items);
  const outputDir = store.select((state) => state.outputDir);
  const done = items.filter((item) => item.job?.status === 'done');
  const active = items.filter(isActive).length;
  const chooseFolder = (folder: string | null) => {
    // A cancelled dialog hands back the folder already set: nothing was chosen.
    if (folder === store.getState().outputDir) return;
    store.setState({ outputDir: folder });
    const notRunning = store
      .getState()
      .items.filter((item) => item.job?.status !== 'running')
      .map((item) => item.id);
    store.patchItems(notRunning, { outputDir: folder });
  };
  return (
    <div className="statusbar">
      <span>
        {items.length} file · {done.length} completati
        {active > 0 ? ` · ${active} in corso` : ''}
      </span>
      <div className="spacer" />
      <div className="statusbar-dest">
        <span className="muted small">Cartella di destinazione</span>
        <FolderPicker value={outputDir} onChange={chooseFolder} />
      </div>
      {done.length > 0 ? (
        <button
          type="button"
          className="btn small"
          onClick={() => store.removeItems(done.map((item) => item.id))}
        >
          Rimuovi completati
        </button>
      ) : null}
    </div>
  );
}

/** The Convert view: toolbar, queue and status bar, with the settings of the selection beside. */
export function ConvertView() {
  const { store, services } = useApp();
  const items = store.select((state) => state.items);
  const selected = store.select((state) => state.selected);
  const [editorId, setEditorId] = useState<string | null>(null);
  const anchor = useRef<string | null>(null);

  const addFromDialog = async () => {
    const paths = await services.openFiles(true, []);
    if (paths.length > 0) await store.addFiles(paths);
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (typingInField()) return;
      const state = store.getState();
      if (event.key === 'Delete' || event.key === 'Backspace') {
        if (state.selected.length === 0) return;
        event.preventDefault();
        store.removeItems(state.selected);
      } else if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === 'a') {
        event.preventDefault();
        store.setState({ selected: state.items.map((item) => item.id) });
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [store]);

  const onSelect = (id: string) => (event: MouseEvent) => {
    const state = store.getState();
    const next = selectionAfterClick(
      state.items.map((item) => item.id),
      state.selected,
      anchor.current,
      id,
      { toggle: event.metaKey || event.ctrlKey, range: event.shiftKey },
    );
    anchor.current = id;
    store.setState({ selected: next });
  };

  const chosen = items.filter((item) => selected.includes(item.id));
  const editing = items.find((item) => item.id === editorId);

  return (
    <div className="convert">
      <div className="main-col">
        <Toolbar onAdd={() => void addFromDialog()} />
        {items.length === 0 ? (
          <EmptyQueue onAdd={() => void addFromDialog()} />
        ) : (
          <div className="queue">
            {items.map((item) => (
              <QueueRow
                key={item.id}
                item={item}
                selected={selected.includes(item.id)}
                onSelect={onSelect(item.id)}
                onOpenEditor={() => setEditorId(item.id)}
              />
            ))}
          </div>
        )}
        <StatusBar />
      </div>
      <aside className="side-col">
        {chosen.length > 0 ? (
          <SettingsPanel items={chosen} onOpenEditor={setEditorId} />
        ) : (
          <div className="side-empty">
            <p>Seleziona uno o più file per modificarne le impostazioni.</p>
            <p className="muted small">
              Ctrl/⌘ + clic o Maiusc + clic per selezionarne più di uno: le modifiche valgono per
              tutti.
            </p>
          </div>
        )}
      </aside>
      {editing ? <EditorSlot item={editing} onClose={() => setEditorId(null)} /> : null}
    </div>
  );
}
