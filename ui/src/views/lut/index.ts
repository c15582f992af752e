// "Preset → LUT": photo-editing presets turned into ".cube" colour look-up tables, by the colour
// model or from a HALD image graded in the editor itself, with before/after previews.
import { lutEngines } from '../../tools/lut/lut_engines';
import type { ToolRecord } from '../tool_record';
import { LutView } from './LutView';

export const lutTool: ToolRecord = {
  id: 'lut',
  label: 'Preset → LUT',
  View: LutView,
  engine: lutEngines,
};
