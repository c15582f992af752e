// What every transport without a window shares: its dialogs choose nothing, no drags arrive, local
// files load by file URL, and progress channels are kept in a table under generated tokens.
import type { Transport, TransportChannel } from '../bridge/transport_api';

export abstract class WindowlessTransport implements Transport {
  protected readonly channels = new Map<string, (message: unknown) => void>();
  private nextChannel = 0;

  abstract invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  abstract invokeRaw(command: string, body: Uint8Array, headers: Record<string, string>): Promise<unknown>;

  channel(onMessage: (message: unknown) => void): TransportChannel {
    const token = `channel-${this.nextChannel++}`;
    this.channels.set(token, onMessage);
    return { arg: token, close: () => this.channels.delete(token) };
  }

  openDialog(): Promise<null> {
    return Promise.resolve(null);
  }

  saveDialog(): Promise<null> {
    return Promise.resolve(null);
  }

  onDrag(): () => void {
    return () => undefined;
  }

  mediaUrl(path: string): string {
    return 'file://' + path;
  }
}
