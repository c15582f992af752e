// A transport over build/bin/morfanto-driver: the real command dispatcher without a window.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { WindowlessTransport } from './windowless_transport';

export const DRIVER = fileURLToPath(new URL('../../../build/bin/morfanto-driver', import.meta.url));
export const driverBuilt = existsSync(DRIVER);

interface Pending {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
  channel?: (message: unknown) => void;
}

export class DriverTransport extends WindowlessTransport {
  private readonly child: ChildProcessWithoutNullStreams;
  private readonly pending = new Map<string, Pending>();
  private nextId = 0;
  private exited: Promise<number | null>;

  /**
   * `fileSizeLimit`: the driver and what it starts run under RLIMIT_FSIZE with SIGXFSZ ignored, so
   * that a write past the limit fails with EFBIG ("File too large") as on a full disk.
   */
  constructor(environment: Record<string, string> = {}, options: { fileSizeLimit?: number } = {}) {
    super();
    const env = { ...process.env, ...environment };
    this.child =
      options.fileSizeLimit === undefined
        ? spawn(DRIVER, [], { env })
        : spawn('bash', ['-c', 'trap "" XFSZ; exec prlimit --fsize="$1" -- "$2"', 'bash', String(options.fileSizeLimit), DRIVER], { env });
    this.exited = new Promise((done) => this.child.on('exit', (code) => done(code)));
    createInterface({ input: this.child.stdout }).on('line', (line) => this.take(JSON.parse(line)));
  }

  private take(line: { id: string; ok?: unknown; bytes_base64?: string; error?: string; channel?: string; message?: unknown }) {
    const call = this.pending.get(line.id);
    if (!call) return;
    if (line.channel !== undefined) {
      call.channel?.(line.message);
      return;
    }
    this.pending.delete(line.id);
    if (line.error !== undefined) call.reject(line.error);
    else if (line.bytes_base64 !== undefined) call.resolve(new Uint8Array(Buffer.from(line.bytes_base64, 'base64')));
    else call.resolve(line.ok);
  }

  private send(line: Record<string, unknown>, channel?: (message: unknown) => void): Promise<unknown> {
    const id = String(this.nextId++);
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, channel });
      this.child.stdin.write(JSON.stringify({ id, ...line }) + '\n');
    });
  }

  invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    const token = args.onProgress;
    const channel = typeof token === 'string' ? this.channels.get(token) : undefined;
    return this.send({ cmd: command, args }, channel);
  }

  invokeRaw(command: string, body: Uint8Array, headers: Record<string, string>): Promise<unknown> {
    return this.send({ cmd: command, body_base64: Buffer.from(body).toString('base64'), headers });
  }

  /** Ends the driver (its exit event kills what still runs). */
  async close(): Promise<void> {
    this.child.stdin.end();
    await this.exited;
  }
}
