import type { ToolType } from '../../store/state';
import { useApp } from '../app_context';
import { Icon } from '../widgets/Icon';
import { JobOutputs } from '../widgets/JobOutputs';
import { JobStatus } from '../widgets/JobStatus';
import { ProgressBar } from '../widgets/ProgressBar';

const ACTIVE = new Set(['running', 'queued']);

/** The jobs of one tool, newest first. */
export function ToolJobList({ type }: { type: ToolType }) {
  const { store, services } = useApp();
  const toolJobs = store.select((state) => state.toolJobs);
  const jobs = toolJobs.filter((entry) => entry.type === type);
  const finished = jobs.some((entry) => !ACTIVE.has(entry.job.status));
  const clear = () =>
    store.setState((current) => ({
      toolJobs: current.toolJobs.filter(
        (entry) => entry.type !== type || ACTIVE.has(entry.job.status),
      ),
    }));
  return (
    <aside className="tool-jobs">
      <div className="tool-jobs-head">
        <h4>Lavori</h4>
        {finished ? (
          <button type="button" className="link" onClick={clear}>
            Pulisci
          </button>
        ) : null}
      </div>
      {jobs.length === 0 ? <p className="muted small">Nessun lavoro ancora.</p> : null}
      <ul className="tool-job-list">
        {jobs.map((entry) => (
          <li key={entry.id} className={`tool-job ${entry.job.status}`}>
            <div className="tj-top">
              <span className="tj-label" title={entry.label}>
                {entry.label}
              </span>
              {ACTIVE.has(entry.job.status) && !entry.id.startsWith('pdf:') ? (
                <button
                  type="button"
                  className="icon-btn"
                  title="Annulla"
                  onClick={() => services.cancel(entry.id)}
                >
                  <Icon name="stop" size={14} />
                </button>
              ) : null}
            </div>
            <ProgressBar job={entry.job} />
            <div className="row-status">
              <JobStatus job={entry.job} />
              {entry.job.status === 'done' ? <JobOutputs outputs={entry.job.outputs} /> : null}
            </div>
          </li>
        ))}
      </ul>
    </aside>
  );
}
