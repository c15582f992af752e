// "Preset → LUT" turns photo-editing presets into colour look-up tables. Not built yet: its view is
// its heading alone, and its work fails with the service layer's "not available yet" text.
import { pendingTool } from '../tool_record';

export const lutTool = pendingTool('lut', 'Preset → LUT');
