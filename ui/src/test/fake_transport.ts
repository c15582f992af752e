// A transport that records every call and answers from per-command handlers.
import type {
  OpenDialogOptions,
  SaveDialogOptions,
  ShellDragEvent,
  Transport,
  TransportChannel,
} from '../bridge/transport_api';

export interface RecordedCall {
  command: string;
  args?: Record<string, unknown>;
  body?: Uint8Array;
  headers?: Record<string, string>;
}

type Handler = (args: Record<string, unknown>, call: RecordedCall) => unknown;

export class FakeChannel implements TransportChannel {
  closed = false;
  constructor(
    readonly arg: { channel: number },
    private readonly onMessage: (message: unknown) => void,
  ) {}
  send(message: unknown): void {
    if (!this.closed) this.onMessage(message);
  }
  close(): void {
    this.closed = true;
  }
}

export class FakeTransport implements Transport {
  calls: RecordedCall[] = [];
  channels: FakeChannel[] = [];
  handlers = new Map<string, Handler>();
  dragListeners: ((event: ShellDragEvent) => void)[] = [];
  openAnswers: (string | string[] | null)[] = [];
  openRequests: OpenDialogOptions[] = [];
  saveRequests: SaveDialogOptions[] = [];
  saveAnswer: string | null = null;

  /** Answers a command: a handler's value, or its thrown error as the command's rejection. */
  on(command: string, handler: Handler): this {
    this.handlers.set(command, handler);
    return this;
  }

  callsOf(command: string): RecordedCall[] {
    return this.calls.filter((call) => call.command === command);
  }

  private async answer(call: RecordedCall): Promise<unknown> {
    this.calls.push(call);
    const handler = this.handlers.get(call.command);
    if (!handler) throw `unknown command ${call.command}`;
    return handler(call.args ?? {}, call);
  }

  invoke(command: string, args?: Record<string, unknown>): Promise<unknown> {
    return this.answer({ command, args });
  }

  invokeRaw(command: string, body: Uint8Array, headers: Record<string, string>): Promise<unknown> {
    return this.answer({ command, body, headers });
  }

  channel(onMessage: (message: unknown) => void): TransportChannel {
    const channel = new FakeChannel({ channel: this.channels.length }, onMessage);
    this.channels.push(channel);
    return channel;
  }

  /** The channel passed as a call's `onProgress` argument. */
  channelOf(call: RecordedCall): FakeChannel {
    const arg = call.args?.onProgress as { channel: number };
    return this.channels[arg.channel];
  }

  async openDialog(options: OpenDialogOptions): Promise<string | string[] | null> {
    this.openRequests.push(options);
    return this.openAnswers.shift() ?? null;
  }

  async saveDialog(options: SaveDialogOptions): Promise<string | null> {
    this.saveRequests.push(options);
    return this.saveAnswer;
  }

  onDrag(listener: (event: ShellDragEvent) => void): () => void {
    this.dragListeners.push(listener);
    return () => {
      this.dragListeners = this.dragListeners.filter((other) => other !== listener);
    };
  }

  drag(event: ShellDragEvent): void {
    for (const listener of this.dragListeners) listener(event);
  }

  mediaUrl(path: string): string {
    return 'file://' + encodeURI(path);
  }
}

/** A promise with its settle functions, for answers the test releases when it wants. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

/** Lets every pending promise callback run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
}
