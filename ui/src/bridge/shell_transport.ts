import { detachedTransport } from './detached_transport';
import type { Transport } from './transport_api';

/** The desktop shell's transport in the shape the page uses. */
export function shellTransport(): Transport {
  return detachedTransport();
}
