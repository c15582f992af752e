import type { Transport } from './transport_api';

/** Stands in for the shell when the page runs outside the application window. */
export function detachedTransport(): Transport {
  const refuse = () => Promise.reject(new Error('Sistema non inizializzato'));
  return {
    invoke: refuse,
    invokeRaw: refuse,
    channel: () => ({ arg: null, close: () => undefined }),
    openDialog: refuse,
    saveDialog: refuse,
    onDrag: () => () => undefined,
    mediaUrl: (path) => path,
  };
}
