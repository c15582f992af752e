import type { JobState } from '../../queue/job_types';

export function ProgressBar({ job }: { job: JobState | null | undefined }) {
  if (!job) return null;
  const percent = job.status === 'done' ? 100 : Math.round((job.progress || 0) * 100);
  return (
    <div className={`progress ${job.status}`}>
      <div className="bar" style={{ width: `${percent}%` }} />
    </div>
  );
}
