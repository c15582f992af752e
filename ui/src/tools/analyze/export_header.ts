// The texts of the header drawn above an exported spectrogram.
import { formatDuration } from '../../shared/format';
import { dbText, khzText } from './analysis_texts';
import type { AudioAnalysis } from './audio_analysis';

export const HEADER_HEIGHT = 118;
export const HEADER_FONTS = '-apple-system, "Segoe UI", Helvetica, Arial, sans-serif';
export const VERDICT_COLOURS = { ok: '#3ecf8e', warn: '#f5b041', bad: '#ff6b6b' } as const;

/**
 * The text as it fits in `width` by `measure`: whole, or cut at its end and followed by "…",
 * keeping at least four characters.
 */
export function fitText(text: string, width: number, measure: (text: string) => number): string {
  if (measure(text) <= width) return text;
  let kept = [...text];
  while (kept.length > 4 && measure(kept.join('') + '…') > width) kept = kept.slice(0, -1);
  return kept.join('') + '…';
}

/** "FLAC (lossless)   ·   44.1 kHz · 16 bit   ·   …", empty pieces left out. */
export function infoLine(analysis: AudioAnalysis): string {
  const codec = analysis.codec.toUpperCase() + (analysis.lossless ? ' (lossless)' : '');
  const depth = analysis.bitDepth ? ` · ${analysis.bitDepth} bit` : '';
  const pieces = [
    codec,
    khzText(analysis.sampleRate) + depth,
    analysis.bitRate ? `${Math.round(analysis.bitRate / 1000)} kbps` : '',
    formatDuration(analysis.duration),
    'taglio ' + (analysis.cutoffHz ? khzText(analysis.cutoffHz) : '–'),
    dbText(analysis.lufs, 'LUFS'),
    'true peak ' + dbText(analysis.truePeakDb, 'dBTP'),
  ];
  return pieces.filter((piece) => piece !== '').join('   ·   ');
}
