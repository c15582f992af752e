// Passes every call on to another transport and keeps what was asked and answered.
import type { Transport, TransportChannel } from '../bridge/transport_api';

export interface RecordedAnswer {
  command: string;
  args: Record<string, unknown>;
  result?: unknown;
}

export class RecordingTransport implements Transport {
  readonly calls: RecordedAnswer[] = [];

  constructor(private readonly inner: Transport) {}

  async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    const call: RecordedAnswer = { command, args };
    this.calls.push(call);
    call.result = await this.inner.invoke(command, args);
    return call.result;
  }

  invokeRaw(command: string, body: Uint8Array, headers: Record<string, string>): Promise<unknown> {
    return this.inner.invokeRaw(command, body, headers);
  }

  channel(onMessage: (message: unknown) => void): TransportChannel {
    return this.inner.channel(onMessage);
  }

  callsOf(command: string): RecordedAnswer[] {
    return this.calls.filter((call) => call.command === command);
  }

  /** The temporary folders the core made for these calls. */
  tempDirs(): string[] {
    return this.callsOf('fs_temp_dir').map((call) => call.result as string);
  }

  openDialog(options: Parameters<Transport['openDialog']>[0]) {
    return this.inner.openDialog(options);
  }

  saveDialog(options: Parameters<Transport['saveDialog']>[0]) {
    return this.inner.saveDialog(options);
  }

  onDrag(listener: Parameters<Transport['onDrag']>[0]) {
    return this.inner.onDrag(listener);
  }

  mediaUrl(path: string): string {
    return this.inner.mediaUrl(path);
  }
}
