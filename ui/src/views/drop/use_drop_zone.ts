import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { flushSync } from 'react-dom';
import { useApp } from '../app_context';

export interface DropZoneOptions {
  accept?: (path: string) => boolean;
  priority?: number;
  enabled?: boolean;
}

/**
 * Registers the element behind the returned ref as a drop zone while the view is shown.
 * The newest handler and accept test are used without registering again.
 */
export function useDropZone<T extends Element = HTMLDivElement>(
  onDrop: (paths: string[]) => void,
  options: DropZoneOptions = {},
): { ref: (element: T | null) => void; hover: boolean } {
  const { hub } = useApp();
  const { priority = 0, enabled = true } = options;
  const [hover, setHover] = useState(false);
  const element = useRef<T | null>(null);
  const handlers = useRef({ onDrop, accept: options.accept });
  handlers.current = { onDrop, accept: options.accept };

  useEffect(() => {
    if (!enabled) return undefined;
    const unregister = hub.register({
      element: () => element.current,
      accept: (path) => (handlers.current.accept ? handlers.current.accept(path) : true),
      onDrop: (paths) => handlers.current.onDrop(paths),
      setHover,
      priority,
    });
    return () => {
      unregister();
      setHover(false);
    };
  }, [hub, enabled, priority]);

  const ref = useCallback((node: T | null) => {
    element.current = node;
  }, []);
  return { ref, hover };
}

/**
 * Whether files are being dragged over the window. A change is drawn at once, not on the next
 * render: the hub hit-tests the page right after turning dragging on, and the overlay shown for
 * a drag must already be there to take the drop.
 */
export function useDragging(): boolean {
  const { hub } = useApp();
  const watch = useCallback(
    (changed: () => void) => hub.watchDragging(() => flushSync(changed)),
    [hub],
  );
  return useSyncExternalStore(watch, hub.dragging);
}
