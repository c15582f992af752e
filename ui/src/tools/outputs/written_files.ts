// What a tool job writes, so that a failed or cancelled job leaves no partial file behind while
// every file it finished stays. Only paths the job chose itself are recorded (fresh names from
// `uniquePath`, folders it made), so clearing never reaches a file that was there before the job
// started.
import type { SystemBridge } from '../../bridge/system_bridge';
import { releaseNames } from '../naming/output_naming';

export type WrittenFileSystem = Pick<SystemBridge, 'readDir' | 'remove'>;

export class WrittenFiles {
  private readonly unfinished = new Set<string>();
  private readonly folders: string[] = [];
  private readonly names: string[] = [];

  constructor(private readonly bridge: WrittenFileSystem) {}

  /**
   * A name from `uniquePath` that this job now writes: removed if the job fails before
   * `finished` is called for it; released when the job ends.
   */
  claim(path: string): string {
    this.names.push(path);
    this.unfinished.add(path);
    return path;
  }

  /** The claimed file is complete: it stays whatever happens to the job afterwards. */
  finished(path: string): string {
    this.unfinished.delete(path);
    return path;
  }

  /** A fresh folder from `uniquePath` that this job makes: a failure removes it only when empty. */
  claimFolder(path: string): string {
    this.names.push(path);
    this.folders.push(path);
    return path;
  }

  /** Removes the unfinished files, then the job's folders left empty; failed removals are ignored. */
  async clearUnfinished(): Promise<void> {
    for (const path of [...this.unfinished].reverse()) await removeQuietly(this.bridge, path);
    this.unfinished.clear();
    for (const folder of [...this.folders].reverse()) {
      try {
        if ((await this.bridge.readDir(folder)).length === 0) await this.bridge.remove(folder);
      } catch {
        // A folder that cannot be read is left as it is.
      }
    }
    this.folders.length = 0;
  }

  /** Gives the claimed names back to `uniquePath`. */
  release(): void {
    releaseNames(...this.names);
    this.names.length = 0;
  }

  /**
   * Runs a job's work: on failure (cancellation included) clears what it left unfinished and
   * rethrows; in every case releases the names it held.
   */
  async guard<T>(work: () => Promise<T>): Promise<T> {
    try {
      return await work();
    } catch (failure) {
      await this.clearUnfinished();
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
