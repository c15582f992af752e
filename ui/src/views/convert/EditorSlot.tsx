import type { ConvertItem } from '../../store/state';

/**
 * Where the crop and trim editor of one file opens. The editor is a view of its own; until it
 * is part of the interface, opening it shows nothing.
 */
export function EditorSlot(_props: { item: ConvertItem; onClose: () => void }) {
  return null;
}
