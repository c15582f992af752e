import { CancelError, errorText, isCancelError } from './errors';
import { makeJobId } from './job_id';

export type KillProcess = (id: string) => Promise<unknown>;

/**
 * Runs one core command under a fresh job id. An abort of the signal asks the core to kill the
 * run; a failure after the abort becomes a CancelError, a success is still handed on.
 */
export async function runCancellable<T>(
  kill: KillProcess,
  signal: AbortSignal | null | undefined,
  call: (id: string) => Promise<T>,
): Promise<T> {
  if (signal?.aborted) throw new CancelError();
  const id = makeJobId();
  const onAbort = () => {
    try {
      kill(id).catch(() => undefined);
    } catch {
      // Nothing waits for the kill; its failure changes nothing.
    }
  };
  signal?.addEventListener('abort', onAbort, { once: true });
  try {
    return await call(id);
  } catch (failure) {
    if (signal?.aborted) throw new CancelError();
    if (isCancelError(failure)) throw failure;
    throw new Error(errorText(failure));
  } finally {
    signal?.removeEventListener('abort', onAbort);
  }
}
