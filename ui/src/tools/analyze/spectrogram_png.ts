// The exported spectrogram: the picture under a header that sums up the analysis, as PNG bytes
// encoded by the web view.
import { base64ToBytes } from '../../shared/base64';
import type { AudioAnalysis } from './audio_analysis';
import { fitText, HEADER_FONTS, HEADER_HEIGHT, infoLine, VERDICT_COLOURS } from './export_header';

const MARGIN = 28;
const PNG_DATA_URL = 'data:image/png;base64,';

function loadImage(source: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('Impossibile leggere lo spettrogramma'));
    image.src = source;
  });
}

/**
 * The canvas as PNG bytes. Read from a data URL: in this web view the blob that `toBlob` gives
 * cannot be read back ("The I/O read operation failed").
 */
function canvasPng(canvas: HTMLCanvasElement): Uint8Array {
  const url = canvas.toDataURL('image/png');
  if (!url.startsWith(PNG_DATA_URL)) throw new Error('Impossibile creare il PNG');
  return base64ToBytes(url.slice(PNG_DATA_URL.length));
}

export async function renderSpectrogramPng(analysis: AudioAnalysis): Promise<Uint8Array> {
  const picture = await loadImage(analysis.spectrogram);
  const canvas = document.createElement('canvas');
  canvas.width = picture.naturalWidth;
  canvas.height = picture.naturalHeight + HEADER_HEIGHT;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('Impossibile creare il PNG');
  context.fillStyle = '#000';
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.drawImage(picture, 0, HEADER_HEIGHT);

  context.font = `700 30px ${HEADER_FONTS}`;
  context.fillStyle = '#ffffff';
  const measure = (text: string) => context.measureText(text).width;
  context.fillText(fitText(analysis.name, canvas.width - 2 * MARGIN, measure), MARGIN, 48);

  context.font = `400 19px ${HEADER_FONTS}`;
  context.fillStyle = '#b8bfcc';
  context.fillText(infoLine(analysis), MARGIN, 80);

  context.font = `600 19px ${HEADER_FONTS}`;
  context.fillStyle = VERDICT_COLOURS[analysis.verdict];
  context.fillText(analysis.estimate, MARGIN, 106);
  return canvasPng(canvas);
}
