import type { ShellDragEvent, Transport } from '../../bridge/transport_api';

export interface DropZone {
  element(): Element | null;
  accept(path: string): boolean;
  onDrop(paths: string[]): void;
  setHover(on: boolean): void;
  priority: number;
}

/** What the hub needs of the page: the element under a point and the device pixel ratio. */
export interface PageGeometry {
  elementFromPoint(x: number, y: number): Element | null;
  devicePixelRatio(): number;
}

export const documentGeometry: PageGeometry = {
  elementFromPoint: (x, y) => document.elementFromPoint(x, y),
  devicePixelRatio: () => window.devicePixelRatio || 1,
};

export type DropZoneHub = ReturnType<typeof createDropZoneHub>;

/** Turns the shell's drag events into a drop on exactly one registered zone. */
export function createDropZoneHub(page: PageGeometry = documentGeometry) {
  const zones: DropZone[] = [];
  const watchers = new Set<() => void>();
  let dragging = false;
  let under: DropZone | null = null;
  let listening = false;

  function setDragging(on: boolean): void {
    if (dragging === on) return;
    dragging = on;
    for (const watcher of [...watchers]) watcher();
  }

  function setUnder(zone: DropZone | null): void {
    if (zone === under) return;
    under?.setHover(false);
    under = zone;
    zone?.setHover(true);
  }

  /** The zone at a point of the page: the highest priority, the inner one on a tie. */
  function hitTest(x: number, y: number): DropZone | null {
    const target = page.elementFromPoint(x, y);
    if (!target) return null;
    let choice: DropZone | null = null;
    let choiceElement: Element | null = null;
    for (const zone of zones) {
      const element = zone.element();
      if (!element || !element.isConnected || !element.contains(target)) continue;
      const wins =
        choice === null ||
        zone.priority > choice.priority ||
        (zone.priority === choice.priority &&
          element !== choiceElement &&
          choiceElement !== null &&
          choiceElement.contains(element));
      if (wins) {
        choice = zone;
        choiceElement = element;
      }
    }
    return choice;
  }

  function handle(event: ShellDragEvent): void {
    if (event.type === 'leave') {
      setUnder(null);
      setDragging(false);
      return;
    }
    const ratio = page.devicePixelRatio() || 1;
    const x = event.x / ratio;
    const y = event.y / ratio;
    if (event.type === 'enter' || event.type === 'over') {
      setDragging(true);
      setUnder(hitTest(x, y));
      return;
    }
    // A drop with no enter before it still counts as a drag: what is shown while dragging
    // must be there when the drop is hit-tested.
    setDragging(true);
    const zone = hitTest(x, y);
    setUnder(null);
    setDragging(false);
    if (!zone) return;
    const accepted = event.paths.filter((path) => zone.accept(path));
    if (accepted.length > 0) zone.onDrop(accepted);
  }

  return {
    /** Listens to the shell's drag events; a second call does nothing. */
    install(transport: Pick<Transport, 'onDrag'>): void {
      if (listening) return;
      listening = true;
      transport.onDrag(handle);
    },
    handle,
    register(zone: DropZone): () => void {
      zones.push(zone);
      return () => {
        const at = zones.indexOf(zone);
        if (at >= 0) zones.splice(at, 1);
        // Forgotten without being told that the pointer has left it.
        if (under === zone) under = null;
      };
    },
    dragging: () => dragging,
    watchDragging(watcher: () => void): () => void {
      watchers.add(watcher);
      return () => {
        watchers.delete(watcher);
      };
    },
  };
}
