// What a tool job has written, so that a failed or cancelled job can take it all back. Only paths
// the job chose itself are recorded (fresh names from `uniquePath`, folders and temporary folders
// it made), so clearing never reaches a file that was there before the job started.
import type { SystemBridge } from '../../bridge/system_bridge';
import { releaseNames } from '../naming/output_naming';

export class WrittenFiles {
  private readonly paths: string[] = [];
  private readonly names: string[] = [];

  constructor(private readonly bridge: Pick<SystemBridge, 'remove'>) {}

  /** A path this job made (or is about to make), removed again if the job fails. */
  add(path: string): string {
    this.paths.push(path);
    return path;
  }

  /** A name from `uniquePath` that this job writes: removed on failure, released at the end. */
  claim(path: string): string {
    this.names.push(path);
    return this.add(path);
  }

  /** Removes everything recorded, newest first; a failed removal is ignored. */
  async removeAll(): Promise<void> {
    for (const path of [...this.paths].reverse()) {
      try {
        await this.bridge.remove(path);
      } catch {
        // The job's own failure is what the user needs to see.
      }
    }
    this.paths.length = 0;
  }

  /** Gives the claimed names back to `uniquePath`. */
  release(): void {
    releaseNames(...this.names);
    this.names.length = 0;
  }

  /**
   * Runs a job's work: on failure (cancellation included) removes what it wrote and rethrows;
   * in every case releases the names it held.
   */
  async guard<T>(work: () => Promise<T>): Promise<T> {
    try {
      return await work();
    } catch (failure) {
      await this.removeAll();
      throw failure;
    } finally {
      this.release();
    }
  }
}

/** Removes a path, ignoring a failure (clean-up never replaces a job's own outcome). */
export async function removeQuietly(bridge: Pick<SystemBridge, 'remove'>, path: string): Promise<void> {
  try {
    await bridge.remove(path);
  } catch {
    // Ignored on purpose.
  }
}
