export type JobStatus = 'queued' | 'running' | 'done' | 'canceled' | 'error';

/** The display record of a job; events carry patches of it. */
export interface JobState {
  id: string;
  status: JobStatus;
  progress: number;
  message?: string;
  eta?: number;
  outputs?: string[];
  error?: string;
}

export interface RunContext {
  signal: AbortSignal;
  onProgress(fraction: number, message?: string): void;
}

export interface QueuedJob {
  id: string;
  run(context: RunContext): Promise<string[]>;
}

export type JobListener = (patch: JobState) => void;
