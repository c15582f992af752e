import { fileName } from '../../../shared/paths';
import { useApp } from '../../app_context';
import { Icon } from '../../widgets/Icon';

/** A chosen file's name with "Scegli…" and a clear button. */
export function FileChoice({
  path,
  none,
  chooseLabel,
  filter,
  onChange,
}: {
  path: string | null;
  none: string;
  chooseLabel: string;
  filter: { name: string; extensions: string[] };
  onChange: (path: string | null) => void;
}) {
  const { services } = useApp();
  const choose = async () => {
    const [chosen] = await services.openFiles(false, [filter]);
    if (chosen) onChange(chosen);
  };
  return (
    <div className="dirpick">
      <span className="fname" title={path ?? undefined}>
        {path ? fileName(path) : none}
      </span>
      <button type="button" className="btn small" onClick={() => void choose()}>
        {chooseLabel}
      </button>
      {path ? (
        <button type="button" className="icon-btn" title="Rimuovi" onClick={() => onChange(null)}>
          <Icon name="x" size={14} />
        </button>
      ) : null}
    </div>
  );
}
