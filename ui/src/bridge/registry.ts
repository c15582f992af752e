import { createSystemBridge, type SystemBridge } from './system_bridge';
import type { Transport } from './transport_api';

// The page holds at most one bridge, registered first thing at start.
let registered: { transport: Transport; bridge: SystemBridge } | null = null;

export function registerBridge(transport: Transport): SystemBridge {
  const bridge = createSystemBridge(transport);
  registered = { transport, bridge };
  return bridge;
}

export function getBridge(): SystemBridge {
  if (!registered) throw new Error('Sistema non inizializzato');
  return registered.bridge;
}

export function getTransport(): Transport {
  if (!registered) throw new Error('Sistema non inizializzato');
  return registered.transport;
}

/** Forgets the registration (tests only). */
export function unregisterBridge(): void {
  registered = null;
}

/** The URL under which the web view loads a local file; the path itself without the shell. */
export function mediaUrl(path: string): string {
  return registered ? registered.transport.mediaUrl(path) : path;
}
