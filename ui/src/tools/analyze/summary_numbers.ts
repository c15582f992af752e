// Levels and loudness read from the summaries that ffmpeg's astats and ebur128 filters print.

/**
 * The number captured by the pattern's last match in the text: a finite decimal, −∞ for "-inf",
 * else nothing. The last match, because a label can also occur earlier (per-frame lines,
 * per-channel blocks) and the overall summary comes last.
 */
export function readSummaryNumber(pattern: RegExp, text: string): number | undefined {
  const flags = pattern.flags.includes('g') ? pattern.flags : pattern.flags + 'g';
  let captured: string | undefined;
  for (const match of text.matchAll(new RegExp(pattern.source, flags))) captured = match[1];
  if (captured === undefined) return undefined;
  if (captured === '-inf') return -Infinity;
  const value = Number(captured);
  return Number.isFinite(value) && captured !== '' ? value : undefined;
}

export interface Levels {
  peakDb?: number;
  rmsDb?: number;
  clippedSamples: number;
  lufs?: number;
  lra?: number;
  truePeakDb?: number;
}

/** A peak at or above this (dBFS) counts its samples as clipped. */
const CLIPPING_DB = -0.01;

export const LEVEL_PATTERNS = {
  peakDb: /Peak level dB:\s*(-?[\d.]+|-inf)/,
  rmsDb: /RMS level dB:\s*(-?[\d.]+|-inf)/,
  peakCount: /Peak count:\s*([\d.]+)/,
  lufs: /I:\s*(-?[\d.]+) LUFS/,
  lra: /LRA:\s*(-?[\d.]+) LU/,
  truePeakDb: /Peak:\s*(-?[\d.]+|-inf) dBFS/,
};

/** The summaries of one level run; a summary ffmpeg did not print stays absent. */
export function readLevels(text: string): Levels {
  const peakDb = readSummaryNumber(LEVEL_PATTERNS.peakDb, text);
  const clipping = peakDb !== undefined && peakDb >= CLIPPING_DB;
  return {
    peakDb,
    rmsDb: readSummaryNumber(LEVEL_PATTERNS.rmsDb, text),
    clippedSamples: clipping ? (readSummaryNumber(LEVEL_PATTERNS.peakCount, text) ?? 0) : 0,
    lufs: readSummaryNumber(LEVEL_PATTERNS.lufs, text),
    lra: readSummaryNumber(LEVEL_PATTERNS.lra, text),
    truePeakDb: readSummaryNumber(LEVEL_PATTERNS.truePeakDb, text),
  };
}
