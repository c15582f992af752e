// "Testo da immagine" recognises the text of images. Not built yet: its view is its heading alone,
// and its work fails with the service layer's "not available yet" text.
import { pendingTool } from '../tool_record';

export const ocrTool = pendingTool('ocr', 'Testo da immagine');
