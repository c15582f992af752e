import type { FileFilter } from '../../bridge/core_types';
import { fileName } from '../../shared/paths';
import { useApp } from '../app_context';
import { useDropZone } from '../drop/use_drop_zone';
import { Icon } from './Icon';

/** A file list that the calling view keeps; it is also a drop zone. */
export function FilePicker({
  label,
  files,
  onChange,
  multi = true,
  filters = [],
  accept,
}: {
  label: string;
  files: string[];
  onChange: (files: string[]) => void;
  multi?: boolean;
  filters?: FileFilter[];
  accept?: (path: string) => boolean;
}) {
  const { services } = useApp();
  const { ref, hover } = useDropZone(
    (paths) => onChange(multi ? [...files, ...paths] : [paths[0]]),
    { accept, priority: 10 },
  );

  const choose = async () => onChange(await services.openFiles(multi, filters));
  const addMore = async () => onChange([...files, ...(await services.openFiles(true, filters))]);
  const swap = (at: number, other: number) => {
    const next = [...files];
    [next[at], next[other]] = [next[other], next[at]];
    onChange(next);
  };

  return (
    <div ref={ref} className={hover ? 'filepick over' : 'filepick'}>
      {files.length === 0 ? (
        <div className="filepick-empty">
          <span>{label}</span>
          <button type="button" className="btn small" onClick={choose}>
            Scegli…
          </button>
        </div>
      ) : (
        <ul className="filelist">
          {files.map((path, at) => (
            <li key={at}>
              <span className="fname" title={path}>
                {fileName(path)}
              </span>
              {multi ? (
                <>
                  <button
                    type="button"
                    className="icon-btn"
                    title="Su"
                    disabled={at === 0}
                    onClick={() => swap(at, at - 1)}
                  >
                    <Icon name="up" size={14} />
                  </button>
                  <button
                    type="button"
                    className="icon-btn"
                    title="Giù"
                    disabled={at === files.length - 1}
                    onClick={() => swap(at, at + 1)}
                  >
                    <Icon name="down" size={14} />
                  </button>
                </>
              ) : null}
              <button
                type="button"
                className="icon-btn"
                title="Rimuovi"
                onClick={() => onChange(files.filter((_, index) => index !== at))}
              >
                <Icon name="x" size={14} />
              </button>
            </li>
          ))}
          {multi ? (
            <li>
              <button type="button" className="link" onClick={addMore}>
                <Icon name="plus" size={14} /> Aggiungi altri
              </button>
            </li>
          ) : null}
        </ul>
      )}
    </div>
  );
}
