import { detachedTransport } from './detached_transport';
import * as shell from './transport';
import type { ShellDragEvent, Transport } from './transport_api';

export function dragEvent(event: shell.FileDragEvent): ShellDragEvent {
  switch (event.type) {
    case 'leave':
      return { type: 'leave' };
    case 'over':
      return { type: 'over', x: event.position.x, y: event.position.y };
    default:
      return { type: event.type, paths: event.paths, x: event.position.x, y: event.position.y };
  }
}

/** The desktop shell's transport in the shape the page uses; outside the window, none. */
export function shellTransport(): Transport {
  if (!shell.hasShell()) return detachedTransport();
  return {
    invoke: (command, args) => shell.invoke(command, args ?? {}),
    invokeRaw: (command, body, headers) => shell.invokeRaw(command, body, headers),
    channel: (onMessage) => {
      const channel = shell.createChannel<unknown>(onMessage);
      return { arg: channel, close: () => channel.close() };
    },
    openDialog: (options) => shell.openDialog(options),
    saveDialog: (options) => shell.saveDialog(options),
    onDrag: (listener) => shell.onFileDrag((event) => listener(dragEvent(event))),
    mediaUrl: shell.mediaUrl,
  };
}
