import type { ConvertItem } from '../../store/state';
import { MediaEditor } from './editor/MediaEditor';

/** Where the crop and trim editor of one file opens. */
export function EditorSlot({ item, onClose }: { item: ConvertItem; onClose: () => void }) {
  return <MediaEditor item={item} onClose={onClose} />;
}
