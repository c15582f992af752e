import type { MouseEvent } from 'react';
import { fileName } from '../../shared/paths';
import type { ConvertItem } from '../../store/state';
import { useApp } from '../app_context';
import { CopyButton } from '../widgets/CopyButton';
import { Icon } from '../widgets/Icon';
import { JobOutputs } from '../widgets/JobOutputs';
import { JobStatus } from '../widgets/JobStatus';
import { ProgressBar } from '../widgets/ProgressBar';
import { editsSummary, isActive, metaLine } from './convert_texts';

const KIND_ICONS = new Set(['audio', 'image', 'video']);

function StatusLine({ item }: { item: ConvertItem }) {
  const error = item.info?.error;
  if (!item.job && error) {
    return (
      <div className="row-status">
        <span className="err" title={error}>
          {error}
        </span>
        <CopyButton text={error} />
      </div>
    );
  }
  return (
    <div className="row-status">
      <JobStatus job={item.job} />
      {item.job?.status === 'done' ? <JobOutputs outputs={item.job.outputs} /> : null}
    </div>
  );
}

/** One file of the queue: picture, name and state, preset and edits, actions. */
export function QueueRow({
  item,
  selected,
  onSelect,
  onOpenEditor,
}: {
  item: ConvertItem;
  selected: boolean;
  onSelect: (event: MouseEvent) => void;
  onOpenEditor: () => void;
}) {
  const { store, services } = useApp();
  const info = item.info;
  const kind = info?.kind;
  const preset = store.findPreset(item.settings.presetId);
  const edits = editsSummary(item.settings);
  const active = isActive(item);
  const hasAudio = info?.streams.some((stream) => stream.type === 'audio') ?? false;
  const canAnalyze = kind === 'audio' || (kind === 'video' && hasAudio);
  const canEdit = kind === 'video' || kind === 'image';
  // Action clicks leave the selection as it is.
  const act = (work: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    work();
  };

  return (
    <div
      className={selected ? 'row selected' : 'row'}
      onClick={onSelect}
      onDoubleClick={onOpenEditor}
    >
      <div className="thumb">
        {item.thumb ? (
          <img src={item.thumb} alt="" />
        ) : (
          <Icon name={kind && KIND_ICONS.has(kind) ? kind : 'file'} size={24} />
        )}
      </div>
      <div className="row-main">
        <div className="row-title" title={item.path}>
          {info?.name ?? fileName(item.path)}
        </div>
        <div className="row-meta">{info ? metaLine(info) : 'Analisi…'}</div>
        <ProgressBar job={item.job} />
        <StatusLine item={item} />
      </div>
      <div className="row-preset">
        <span className="chip">{preset?.name ?? '?'}</span>
        {edits ? <span className="edits">{edits}</span> : null}
      </div>
      <div className="row-actions">
        {canAnalyze ? (
          <button
            type="button"
            className="icon-btn"
            title="Analizza la qualità audio"
            aria-label="Analizza la qualità audio"
            onClick={act(() => void store.analyzeFiles([item.path]).catch(() => undefined))}
          >
            <Icon name="analyze" size={16} />
          </button>
        ) : null}
        {canEdit ? (
          <button
            type="button"
            className="icon-btn"
            title="Editor: taglio e ritaglio"
            aria-label="Editor: taglio e ritaglio"
            disabled={active}
            onClick={act(onOpenEditor)}
          >
            <Icon name="edit" size={16} />
          </button>
        ) : null}
        {active ? (
          <button
            type="button"
            className="icon-btn"
            title="Annulla"
            aria-label="Annulla"
            onClick={act(() => services.cancel(item.job!.id))}
          >
            <Icon name="stop" size={16} />
          </button>
        ) : (
          <button
            type="button"
            className="icon-btn"
            title="Converti"
            aria-label="Converti"
            onClick={act(() => store.startItem(item.id))}
          >
            <Icon name="play" size={16} />
          </button>
        )}
        <button
          type="button"
          className="icon-btn"
          title="Rimuovi dalla coda"
          aria-label="Rimuovi dalla coda"
          onClick={act(() => store.removeItems([item.id]))}
        >
          <Icon name="x" size={16} />
        </button>
      </div>
    </div>
  );
}
