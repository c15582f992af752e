// "Converti": the queue of files converted with presets (view/), and the engines that probe,
// name, plan and run each conversion and grab its pictures.
import type { ToolRecord } from '../../views/tool_record';
import { conversionEngines } from './conversion_engines';
import { ConvertView } from './view/ConvertView';

export const convertTool: ToolRecord = {
  id: 'convert',
  label: 'Converti',
  View: ConvertView,
  engine: conversionEngines,
};
