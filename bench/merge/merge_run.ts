// One stream-copy merge as the interface runs it: the real merge engine (probes, output name,
// concat list, ffmpeg_run with its progress channel, clean-up) over morfanto-driver. Bundled into
// one script by merge_copy.sh, so that no TypeScript is compiled while it is timed.
//   node merge_run.mjs DRIVER OUTPUT INPUT...
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { createSystemBridge } from "../../ui/src/bridge/system_bridge";
import { WindowlessTransport } from "../../ui/src/test/windowless_transport";
import { mergeFiles } from "../../ui/src/tools/merge/merge_files";

class Driver extends WindowlessTransport {
  private readonly child;
  private readonly pending = new Map<string, { resolve(v: unknown): void; reject(e: unknown): void; channel?: (m: unknown) => void }>();
  private next = 0;

  constructor(path: string) {
    super();
    this.child = spawn(path, [], { stdio: ["pipe", "pipe", "inherit"] });
    createInterface({ input: this.child.stdout }).on("line", (text) => {
      const line = JSON.parse(text);
      const call = this.pending.get(line.id);
      if (!call) return;
      if (line.channel !== undefined) return call.channel?.(line.message);
      this.pending.delete(line.id);
      if (line.error !== undefined) call.reject(line.error);
      else call.resolve(line.ok);
    });
  }

  invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    const id = String(this.next++);
    const token = args.onProgress;
    const channel = typeof token === "string" ? this.channels.get(token) : undefined;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, channel });
      this.child.stdin.write(JSON.stringify({ id, cmd: command, args }) + "\n");
    });
  }

  invokeRaw(): Promise<unknown> {
    return Promise.reject(new Error("not used"));
  }

  close(): void {
    this.child.stdin.end();
  }
}

const [driverPath, output, ...files] = process.argv.slice(2);
const driver = new Driver(driverPath);
const signal = new AbortController().signal;
await mergeFiles(createSystemBridge(driver), { files, output, reencode: false }, { signal, onProgress: () => undefined });
driver.close();
