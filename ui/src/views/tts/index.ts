// "Testo → voce" speaks text into a sound file. Not built yet: its view is its heading alone, and
// its work fails with the service layer's "not available yet" text.
import { pendingTool } from '../tool_record';

export const ttsTool = pendingTool('tts', 'Testo → voce');
