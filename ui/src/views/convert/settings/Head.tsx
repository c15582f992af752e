import { fileName } from '../../../shared/paths';
import type { ConvertItem } from '../../../store/state';
import { streamsLine } from '../convert_texts';

/** The selection's title, and the streams of a single probed item. */
export function Head({ items }: { items: ConvertItem[] }) {
  const first = items[0];
  const info = first.info;
  return (
    <div className="settings-head">
      <h3 title={items.length > 1 ? undefined : first.path}>
        {items.length > 1 ? `${items.length} file selezionati` : (info?.name ?? fileName(first.path))}
      </h3>
      {items.length === 1 && info ? <div className="muted small">{streamsLine(info)}</div> : null}
    </div>
  );
}
