// "Dividi": one file into parts by duration, at cut points or by a CUE sheet.
import { splitFile, type SplitOptions } from '../../tools/split/split_file';
import type { ToolRecord } from '../tool_record';
import { SplitView } from './SplitView';

export const splitTool: ToolRecord = {
  id: 'split',
  label: 'Dividi',
  View: SplitView,
  engine: (bridge) => ({
    split: (file, options, context) => splitFile(bridge(), file, options as unknown as SplitOptions, context),
  }),
};
