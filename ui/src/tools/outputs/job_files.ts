// The files one tool job writes. Their names are chosen with `uniquePath` and held until the job
// ends, so a job running beside it never picks the same name; a job that fails or is cancelled
// removes every file it started to write, so it leaves none of them behind.
import type { SystemBridge } from '../../bridge/system_bridge';
import { releaseNames, uniquePath } from '../naming/output_naming';

export type JobFileSystem = Pick<SystemBridge, 'exists' | 'mkdirp' | 'remove'>;

export interface JobFiles {
  /** A free path for `path` that the job is about to write. */
  claim(path: string): Promise<string>;
}

export async function withJobFiles<T>(
  files: JobFileSystem,
  work: (outputs: JobFiles) => Promise<T>,
): Promise<T> {
  const claimed: string[] = [];
  const outputs: JobFiles = {
    async claim(path) {
      const free = await uniquePath(path, files);
      claimed.push(free);
      return free;
    },
  };
  try {
    return await work(outputs);
  } catch (failure) {
    for (const path of claimed) {
      try {
        await files.remove(path);
      } catch {
        // A file never written, or one that cannot be removed: the job's own error counts.
      }
    }
    throw failure;
  } finally {
    releaseNames(...claimed);
  }
}
