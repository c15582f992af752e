// "Converti": the queue of files converted with presets (its view), and the engines that probe,
// name, plan and run each conversion and grab its pictures.
import type { ToolRecord } from '../tool_record';
import { conversionEngines } from '../../tools/convert/conversion_engines';
import { ConvertView } from './ConvertView';

export const convertTool: ToolRecord = {
  id: 'convert',
  label: 'Converti',
  View: ConvertView,
  engine: conversionEngines,
};
