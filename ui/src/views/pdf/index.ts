// "PDF → immagini": PDF pages drawn by the renderer in the page and written as images by the
// core. Its jobs run outside the queue, so it hands the service layer no engine.
import type { ToolRecord } from '../tool_record';
import { PdfView } from './PdfView';

export const pdfTool: ToolRecord = { id: 'pdf', label: 'PDF → immagini', View: PdfView };
