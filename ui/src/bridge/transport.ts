// The page's one way to the desktop shell: command calls, channels, dialogs, file-drag events and
// URLs of local files. Everything else in the interface goes through SystemBridge above this.
//
// Commands are POSTs to /ipc/<name> on the app's own origin: JSON arguments, or a raw byte body
// with request headers. The shell answers 200 with JSON or bytes, or an error status with the
// rejection's text. Channel messages and shell events arrive through window.__morfantoShell.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** A rejected call; the message is the rejection's text, unchanged. */
export class CommandError extends Error {
  constructor(text: string) {
    super(text);
    this.name = "CommandError";
  }
}

export interface Position {
  x: number;
  y: number;
}

/** A file drag over the window; positions are in physical pixels of the window. */
export type FileDragEvent =
  | { type: "enter"; paths: string[]; position: Position }
  | { type: "over"; position: Position }
  | { type: "drop"; paths: string[]; position: Position }
  | { type: "leave" };

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: FileFilter[];
  defaultPath?: string;
  title?: string;
}

export interface SaveDialogOptions {
  filters?: FileFilter[];
  defaultPath?: string;
  title?: string;
}

/** What the shell delivers to the page, in the order it was sent. */
export type ShellDelivery =
  | { channel: number; message: Json }
  | { event: FileDragEvent["type"]; payload: Json };

/** Whether the page runs in the app's window (and not in a plain browser). */
export function hasShell(): boolean {
  return typeof location !== "undefined" && location.protocol === "morfanto:";
}

async function answerOf(response: Response): Promise<unknown> {
  if (!response.ok) throw new CommandError(await response.text());
  const type = response.headers.get("content-type") ?? "";
  if (type.startsWith("application/octet-stream")) {
    return new Uint8Array(await response.arrayBuffer());
  }
  return JSON.parse(await response.text());
}

async function post(path: string, body: BodyInit, headers: Record<string, string>) {
  let response: Response;
  try {
    response = await fetch(path, { method: "POST", headers, body });
  } catch (failure) {
    throw new CommandError(failure instanceof Error ? failure.message : String(failure));
  }
  return answerOf(response);
}

/** Calls a command with JSON arguments (channels among them are sent as their ids). */
export function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  return post(`/ipc/${encodeURIComponent(name)}`, JSON.stringify(args), {
    "Content-Type": "application/json",
  }) as Promise<T>;
}

/** Calls a command with a raw byte body and request headers. */
export function invokeRaw<T = unknown>(
  name: string,
  body: Uint8Array,
  headers: Record<string, string> = {},
): Promise<T> {
  // fetch takes only ArrayBuffer-backed views; byte arrays here never share memory.
  // The body is raw bytes whatever the caller's headers say, in any spelling of the name.
  const own = Object.entries(headers).filter(([key]) => key.toLowerCase() !== "content-type");
  return post(`/ipc/${encodeURIComponent(name)}`, body as Uint8Array<ArrayBuffer>, {
    ...Object.fromEntries(own),
    "Content-Type": "application/octet-stream",
  }) as Promise<T>;
}

/** A channel the page opens and passes as a command argument; messages arrive in order. */
export class Channel<T = Json> {
  readonly id: number;
  onmessage: (message: T) => void;

  constructor(onmessage: (message: T) => void = () => {}) {
    this.id = shellReceiver().nextChannelId++;
    this.onmessage = onmessage;
    channels.set(this.id, this as Channel<unknown>);
  }

  /** Stops delivery; later messages are dropped. */
  close(): void {
    channels.delete(this.id);
  }

  toJSON(): { __channel: number } {
    return { __channel: this.id };
  }
}

export function createChannel<T = Json>(onmessage: (message: T) => void): Channel<T> {
  return new Channel<T>(onmessage);
}

const channels = new Map<number, Channel<unknown>>();
const dragListeners = new Set<(event: FileDragEvent) => void>();

/** Listens to the shell's four file-drag events; returns the function that stops listening. */
export function onFileDrag(listener: (event: FileDragEvent) => void): () => void {
  dragListeners.add(listener);
  return () => {
    dragListeners.delete(listener);
  };
}

/**
 * Hands the shell's deliveries to their channels and listeners, in order. A handler that throws
 * does not keep the others from theirs: its error is reported on its own, afterwards.
 */
export function deliver(entries: ShellDelivery[]): void {
  for (const entry of entries) {
    if ("channel" in entry) {
      const channel = channels.get(entry.channel);
      if (channel) guarded(() => channel.onmessage(entry.message));
    } else {
      const event = { type: entry.event, ...(entry.payload as object) } as FileDragEvent;
      for (const listener of [...dragListeners]) guarded(() => listener(event));
    }
  }
}

function guarded(handler: () => void): void {
  try {
    handler();
  } catch (error) {
    queueMicrotask(() => {
      throw error;
    });
  }
}

/** Shows an open dialog: null when cancelled, else a path, or a list of paths for `multiple`. */
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return post("/shell/dialog/open", JSON.stringify(options), {
    "Content-Type": "application/json",
  }) as Promise<string | string[] | null>;
}

/** Shows a save dialog: null when cancelled, else the chosen path. */
export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return post("/shell/dialog/save", JSON.stringify(options), {
    "Content-Type": "application/json",
  }) as Promise<string | null>;
}

/** The file:// URL of an absolute local path, each segment percent-encoded. */
export function fileUrl(path: string): string {
  return "file://" + path.split("/").map(encodeURIComponent).join("/");
}

/** The URL under which the web view loads a local file (the path itself outside the shell). */
export function mediaUrl(path: string): string {
  return hasShell() ? fileUrl(path) : path;
}

/**
 * The page-global receiver the shell delivers to. Every copy of this module in a page (the
 * interface's own, and one a test harness injects) adds its `deliver` to it and numbers its
 * channels from the shared counter, so copies never take each other's channels.
 */
interface ShellReceiver {
  deliver: (entries: ShellDelivery[]) => void;
  receivers: ((entries: ShellDelivery[]) => void)[];
  nextChannelId: number;
}

declare global {
  interface Window {
    __morfantoShell?: ShellReceiver;
  }
}

let detachedReceiver: ShellReceiver | undefined;

function newReceiver(): ShellReceiver {
  const receiver: ShellReceiver = {
    receivers: [],
    nextChannelId: 1,
    deliver: (entries) => {
      for (const receive of receiver.receivers) receive(entries);
    },
  };
  return receiver;
}

function shellReceiver(): ShellReceiver {
  if (typeof window === "undefined") return (detachedReceiver ??= newReceiver());
  return (window.__morfantoShell ??= newReceiver());
}

shellReceiver().receivers.push(deliver);
