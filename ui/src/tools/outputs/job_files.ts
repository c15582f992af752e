// The files one tool job writes. Their names are chosen with `uniquePath` and held until the job
// ends, so a job running beside it never picks the same name; a job that fails or is cancelled
// removes only the file it was writing, and keeps the ones it finished.
import type { SystemBridge } from '../../bridge/system_bridge';
import { uniquePath } from '../naming/output_naming';
import { WrittenFiles } from './written_files';

export type JobFileSystem = Pick<SystemBridge, 'exists' | 'mkdirp' | 'readDir' | 'remove'>;

export interface JobFiles {
  /** A free path for `path` that the job is about to write. */
  claim(path: string): Promise<string>;
  /** The claimed file is completely written: it stays even if the job fails later. */
  finished(path: string): void;
}

export async function withJobFiles<T>(
  files: JobFileSystem,
  work: (outputs: JobFiles) => Promise<T>,
): Promise<T> {
  const written = new WrittenFiles(files);
  const outputs: JobFiles = {
    claim: async (path) => written.claim(await uniquePath(path, files)),
    finished: (path) => {
      written.finished(path);
    },
  };
  return written.guard(() => work(outputs));
}
