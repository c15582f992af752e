// "Unisci": several video or audio files into one, in the order given.
import { mergeFiles, type MergeOptions } from '../../tools/merge/merge_files';
import type { ToolRecord } from '../tool_record';
import { MergeView } from './MergeView';

export const mergeTool: ToolRecord = {
  id: 'merge',
  label: 'Unisci',
  View: MergeView,
  engine: (bridge) => ({
    merge: (options, context) => mergeFiles(bridge(), options as unknown as MergeOptions, context),
  }),
};
