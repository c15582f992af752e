// One PDF page drawn at a time in the whole page, whatever the number of exports running: a
// page's canvas, its band and what the renderer decodes for it cost up to several hundred
// megabytes, and every file of a press exports at once. Pages take their turns in the order they
// ask for them, so the exports still move on together, one page each in turn.
import { createLimiter } from '../../shared/limiter';

const turns = createLimiter(() => 1);

/** Runs `work` once no other page is being drawn, and frees the turn however it ends. */
export function inPageTurn<T>(work: () => Promise<T>): Promise<T> {
  return turns.run(work);
}
