// "Unisci" merges several files into one. Not built yet: its view is its heading alone, and its
// work fails with the service layer's "not available yet" text.
import { pendingTool } from '../tool_record';

export const mergeTool = pendingTool('merge', 'Unisci');
