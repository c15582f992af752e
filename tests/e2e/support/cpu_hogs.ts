// Busy loops that keep every core of the machine loaded, for tests and benchmarks of the window
// under load.
import { spawn, type ChildProcess } from "node:child_process";
import { availableParallelism } from "node:os";

// A single shell process per loop (no child of its own), at normal priority. It ends by itself
// once the process that started it is gone, so even a killed test run leaves no loop behind.
const loop = 'while kill -0 "$PPID" 2>/dev/null; do :; done';

const running = new Set<ChildProcess>();
process.on("exit", () => {
  for (const child of running) child.kill("SIGKILL");
});

export class CpuHogs {
  private constructor(private readonly children: ChildProcess[]) {}

  /** Starts one loop per core this process may run on (what `nproc` counts). */
  static start(count = availableParallelism()): CpuHogs {
    const children = Array.from({ length: count }, () => {
      const child = spawn("sh", ["-c", loop], { stdio: "ignore" });
      running.add(child);
      return child;
    });
    return new CpuHogs(children);
  }

  get count(): number {
    return this.children.length;
  }

  /** Ends every loop and waits until each has exited. Safe to call more than once. */
  async stop(): Promise<void> {
    await Promise.all(
      this.children.map((child) => {
        running.delete(child);
        if (child.exitCode !== null || child.signalCode !== null) return undefined;
        const exited = new Promise<void>((done) => child.once("exit", () => done()));
        child.kill("SIGKILL");
        return exited;
      }),
    );
  }
}
