import type { ViewId } from '../../store/state';

export const VIEWS: { id: ViewId; label: string }[] = [
  { id: 'convert', label: 'Converti' },
  { id: 'merge', label: 'Unisci' },
  { id: 'split', label: 'Dividi' },
  { id: 'extract', label: 'Estrai tracce' },
  { id: 'slideshow', label: 'Slideshow' },
  { id: 'analyze', label: 'Analisi audio' },
  { id: 'lut', label: 'Preset → LUT' },
  { id: 'transcribe', label: 'Trascrivi' },
  { id: 'ocr', label: 'Testo da immagine' },
  { id: 'tts', label: 'Testo → voce' },
  { id: 'pdf', label: 'PDF → immagini' },
  { id: 'settings', label: 'Impostazioni' },
];
