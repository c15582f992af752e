import { useApp } from '../app_context';
import { Icon } from './Icon';

/** The output folder, or "the file's own folder" when none is set. */
export function FolderPicker({
  value,
  onChange,
}: {
  value: string | null | undefined;
  onChange: (folder: string | null) => void;
}) {
  const { services } = useApp();
  const choose = async () => {
    const chosen = await services.pickFolder();
    onChange(chosen ?? value ?? null);
  };
  return (
    <div className="dirpick">
      <span className="dirpath" title={value ?? undefined}>
        <bdi>{value ? value : 'Stessa cartella del file'}</bdi>
      </span>
      <button type="button" className="btn small" onClick={choose}>
        Scegli…
      </button>
      {value ? (
        <button
          type="button"
          className="icon-btn"
          title="Usa la cartella del file"
          onClick={() => onChange(null)}
        >
          <Icon name="x" size={14} />
        </button>
      ) : null}
    </div>
  );
}
