// "Testo da immagine": the text of images into ".txt" files.
import { recognizeImages, type RecognizeOptions } from '../../tools/ocr/recognize_images';
import type { ToolRecord } from '../tool_record';
import { OcrView } from './OcrView';

export const ocrTool: ToolRecord = {
  id: 'ocr',
  label: 'Testo da immagine',
  View: OcrView,
  engine: (bridge) => ({
    ocr: (options, context) =>
      recognizeImages(bridge(), options as unknown as RecognizeOptions, context),
  }),
};
