import { useApp } from '../app_context';
import { useDragging, useDropZone } from '../drop/use_drop_zone';
import { Icon } from '../widgets/Icon';
import type { ConversionPreset } from '../../services/presets/conversion_preset';

function FavouriteTile({ preset }: { preset: ConversionPreset }) {
  const { store } = useApp();
  const { ref, hover } = useDropZone((paths) => void store.addFiles(paths, preset.id), {
    priority: 2,
  });
  return (
    <div ref={ref} className={hover ? 'drop-tile hover' : 'drop-tile'}>
      <strong>{preset.name}</strong>
      <span>converti subito</span>
    </div>
  );
}

/** Laid over the window while files are dragged over it in the Convert view. */
export function DropOverlay() {
  const { store } = useApp();
  const dragging = useDragging();
  const favorites = store.select((state) => state.favorites);
  store.select((state) => state.userPresets);
  const { ref, hover } = useDropZone((paths) => void store.addFiles(paths), { priority: 1 });
  const tiles = favorites
    .map((id) => store.findPreset(id))
    .filter((preset): preset is ConversionPreset => preset !== undefined);
  return (
    <div className="drop-overlay" hidden={!dragging}>
      <div ref={ref} className={hover ? 'drop-main hover' : 'drop-main'}>
        <Icon name="plus" size={32} />
        <span>Aggiungi alla coda</span>
      </div>
      <div className="drop-tiles">
        {tiles.map((preset, at) => (
          <FavouriteTile key={`${preset.id}-${at}`} preset={preset} />
        ))}
      </div>
    </div>
  );
}
