// "Preset → LUT" turns photo-editing presets into colour look-up tables. Its view is not built yet
// (its heading alone); the before/after preview of a ".cube" on a sample image already runs.
import { lutPreviewEngine } from '../../tools/lut/lut_preview';
import { pendingTool } from '../tool_record';

export const lutTool = { ...pendingTool('lut', 'Preset → LUT'), engine: lutPreviewEngine };
