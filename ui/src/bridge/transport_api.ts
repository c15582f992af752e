// What the page needs from the desktop shell. The shell's transport module is adapted to this
// shape in shell_transport.ts; tests use a fake that implements it.

/** A progress channel opened for one call: `arg` goes into the call's arguments. */
export interface TransportChannel {
  readonly arg: unknown;
  close(): void;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** Positions are in physical pixels of the window. */
export type ShellDragEvent =
  | { type: 'enter'; paths: string[]; x: number; y: number }
  | { type: 'over'; x: number; y: number }
  | { type: 'drop'; paths: string[]; x: number; y: number }
  | { type: 'leave' };

export interface Transport {
  /** Calls a command with one object of named arguments; rejects with the command's error. */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Calls a command with a raw byte body and request headers. */
  invokeRaw(command: string, body: Uint8Array, headers: Record<string, string>): Promise<unknown>;
  /** Opens a channel whose messages reach `onMessage` in the order the core sent them. */
  channel(onMessage: (message: unknown) => void): TransportChannel;
  /** Nothing when cancelled, one path, or a list of paths. */
  openDialog(options: OpenDialogOptions): Promise<string | string[] | null>;
  saveDialog(options: SaveDialogOptions): Promise<string | null>;
  /** Listens to file drags over the window; returns the operation that stops listening. */
  onDrag(listener: (event: ShellDragEvent) => void): () => void;
  /** The URL under which the web view loads a local file. */
  mediaUrl(path: string): string;
}
