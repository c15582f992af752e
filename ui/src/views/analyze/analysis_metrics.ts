// What a finished card shows: its metrics with their hints, and its collapsed summary.
import { formatDuration, formatSize } from '../../shared/format';
import { dbText, khzText } from '../../tools/analyze/analysis_texts';
import type { AudioAnalysis } from '../../tools/analyze/audio_analysis';

export interface Metric {
  label: string;
  value: string;
  hint?: string;
  /** Drawn as a warning. */
  warn?: boolean;
  bold?: boolean;
}

const cutoffText = (hz: number) => (hz ? khzText(hz) : '–');

function rateText(a: AudioAnalysis): string {
  return khzText(a.sampleRate) + (a.bitDepth ? ` · ${a.bitDepth} bit` : '');
}

function channelsText(count: number): string {
  if (count === 1) return 'Mono';
  if (count === 2) return 'Stereo';
  return `${count} canali`;
}

function loudnessHint(lufs: number | undefined): string | undefined {
  if (lufs === undefined) return undefined;
  if (lufs > -9) return 'molto alto (master "loudness war")';
  if (lufs > -14) return 'alto, tipico della musica commerciale';
  if (lufs < -23) return 'basso';
  return undefined;
}

export function analysisMetrics(a: AudioAnalysis): Metric[] {
  const truePeakHigh = a.truePeakDb !== undefined && a.truePeakDb > -1;
  const clipped = a.clippedSamples ?? 0;
  return [
    { label: 'Formato', value: `${a.codec.toUpperCase()} · ${a.lossless ? 'lossless' : 'compresso'}` },
    { label: 'Campionamento', value: rateText(a) },
    { label: 'Bitrate', value: a.bitRate ? `${Math.round(a.bitRate / 1000)} kbps` : '–' },
    {
      label: 'Canali · durata',
      value: `${channelsText(a.channels)} · ${formatDuration(a.duration)}`,
    },
    { label: 'Frequenza di taglio', value: cutoffText(a.cutoffHz), bold: true },
    { label: 'Loudness integrato', value: dbText(a.lufs, 'LUFS'), hint: loudnessHint(a.lufs) },
    {
      label: 'True peak',
      value: dbText(a.truePeakDb, 'dBTP'),
      hint: truePeakHigh ? 'sopra -1 dBTP: rischio distorsione nella conversione' : undefined,
      warn: truePeakHigh,
    },
    {
      label: 'Gamma dinamica (LRA)',
      value: dbText(a.lra, 'LU'),
      hint: a.lra !== undefined && a.lra < 4 ? 'molto compresso' : undefined,
    },
    { label: 'Picco · RMS', value: `${dbText(a.peakDb)} · ${dbText(a.rmsDb)}` },
    {
      label: 'Clipping',
      value: clipped ? `${Math.round(clipped)} campioni al massimo` : 'Nessuno',
      warn: clipped > 10,
    },
    { label: 'Dimensione', value: formatSize(a.size) },
  ];
}

/** "FLAC · 44.1 kHz · taglio 16.1 kHz · -14.2 LUFS", shown on a collapsed card. */
export function collapsedSummary(a: AudioAnalysis): string {
  return (
    `${a.codec.toUpperCase()} · ${khzText(a.sampleRate)} · taglio ${cutoffText(a.cutoffHz)}` +
    ` · ${dbText(a.lufs, 'LUFS')}`
  );
}
