// "Estrai tracce": single streams of a file saved without re-encoding.
import { extractStreams, type ExtractOptions } from '../../tools/extract/extract_streams';
import type { ToolRecord } from '../tool_record';
import { ExtractView } from './ExtractView';

export const extractTool: ToolRecord = {
  id: 'extract',
  label: 'Estrai tracce',
  View: ExtractView,
  engine: (bridge) => ({
    extract: (options, context) => extractStreams(bridge(), options as unknown as ExtractOptions, context),
  }),
};
