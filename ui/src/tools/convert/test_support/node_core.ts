// The core's file and media commands carried out in this process with node's child_process and
// Debian's ffmpeg and ffprobe, for conversions run end to end in tests.
import { spawn, type ChildProcess } from 'node:child_process';
import { lstat, mkdir, mkdtemp, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { WindowlessTransport } from '../../../test/windowless_transport';

interface Finished {
  code: number | null;
  stdout: Buffer;
  stderr: string;
  killed: boolean;
}

/** The last lines of an error stream, as the core reports a failed run. */
function tail(text: string): string {
  return text.trim().split('\n').slice(-8).join('\n');
}

export class NodeCoreTransport extends WindowlessTransport {
  readonly calls: { command: string; args: Record<string, unknown> }[] = [];
  /** Every temporary folder made, in order. */
  readonly tempDirs: string[] = [];
  private readonly running = new Map<string, ChildProcess>();
  private readonly cancelled = new Set<string>();

  private run(
    program: string,
    args: string[],
    id: string | null,
    onLine?: (line: string) => void,
  ): Promise<Finished> {
    if (id !== null && this.cancelled.has(id)) {
      return Promise.resolve({ code: null, stdout: Buffer.alloc(0), stderr: '', killed: true });
    }
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    if (id !== null) this.running.set(id, child);
    const chunks: Buffer[] = [];
    let stderr = '';
    if (onLine) createInterface({ input: child.stdout! }).on('line', onLine);
    else child.stdout!.on('data', (chunk: Buffer) => chunks.push(chunk));
    child.stderr!.on('data', (chunk: Buffer) => {
      stderr += chunk.toString('utf8');
    });
    return new Promise((resolve, reject) => {
      child.on('error', reject);
      child.on('close', (code, signal) => {
        if (id !== null) this.running.delete(id);
        resolve({ code, stdout: Buffer.concat(chunks), stderr, killed: signal === 'SIGKILL' });
      });
    });
  }

  private async media(program: string, args: string[], id: string | null, onLine?: (line: string) => void) {
    const finished = await this.run(program, args, id, onLine);
    if (finished.killed || (id !== null && this.cancelled.has(id))) throw 'Annullato';
    if (finished.code !== 0) throw tail(finished.stderr) || `${program} exited with ${finished.code}`;
    return finished.stdout;
  }

  async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ command, args });
    const path = args.path as string;
    switch (command) {
      case 'fs_exists':
        return lstat(path).then(
          () => true,
          () => false,
        );
      case 'fs_mkdirp':
        await mkdir(path, { recursive: true });
        return null;
      case 'fs_remove':
        await rm(path, { recursive: true });
        return null;
      case 'fs_temp_dir': {
        const made = await mkdtemp(join(tmpdir(), args.prefix as string));
        this.tempDirs.push(made);
        return made;
      }
      case 'fs_size':
        return (await stat(path)).size;
      case 'ffprobe':
        return (
          await this.media(
            'ffprobe',
            ['-v', 'error', '-print_format', 'json', '-show_format', '-show_streams', path],
            null,
          )
        ).toString('utf8');
      case 'ffmpeg_run': {
        const send = this.channels.get(args.onProgress as string);
        await this.media('ffmpeg', args.args as string[], args.id as string, (line) => {
          const match = /^out_time_us=(\d+)$/.exec(line);
          if (match && send) send(Number(match[1]) / 1e6);
        });
        return null;
      }
      case 'ffmpeg_bytes':
        return new Uint8Array(await this.media('ffmpeg', args.args as string[], args.id as string));
      case 'kill_process': {
        const id = args.id as string;
        this.cancelled.add(id);
        this.running.get(id)?.kill('SIGKILL');
        return null;
      }
      default:
        throw `command ${command} not found`;
    }
  }

  invokeRaw(command: string): Promise<unknown> {
    return Promise.reject(`command ${command} not found`);
  }

  callsOf(command: string) {
    return this.calls.filter((call) => call.command === command);
  }

  /** The ids of ffmpeg runs still going. */
  runningIds(): string[] {
    return [...this.running.keys()];
  }
}
