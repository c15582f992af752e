import { lastLine } from '../../bridge/errors';
import type { JobState } from '../../queue/job_types';
import { formatDuration } from '../../shared/format';
import { CopyButton } from './CopyButton';

function runningText(job: JobState): string {
  let text = job.message ? `${job.message} · ` : '';
  text += `${Math.round(job.progress * 100)}%`;
  if (job.eta !== undefined && job.eta !== null && job.progress > 0.02) {
    text += ` · ${formatDuration(job.eta)} rimanenti`;
  }
  return text;
}

/** The one-line status of a job; a failure's whole text is its hover hint and can be copied. */
export function JobStatus({ job }: { job: JobState | null | undefined }) {
  if (!job) return <span className="muted">Pronto</span>;
  switch (job.status) {
    case 'queued':
      return <span className="muted">In coda…</span>;
    case 'running':
      return <span>{runningText(job)}</span>;
    case 'done':
      return <span className="ok">Completato</span>;
    case 'canceled':
      return <span className="muted">Annullato</span>;
    case 'error': {
      const error = job.error ?? '';
      return (
        <>
          <span className="err" title={error}>
            Errore: {lastLine(error)}
          </span>
          <CopyButton text={error} />
        </>
      );
    }
  }
}
