import { describe, expect, it } from 'vitest';
import { LEVEL_PATTERNS, readLevels, readSummaryNumber } from './summary_numbers';

describe('readSummaryNumber', () => {
  it.each([
    ['Peak level dB: -6.020600', -6.0206],
    ['Peak level dB:-inf', -Infinity],
    ['Peak level dB: 1.2.3', undefined],
    ['Peak level dB: nan', undefined],
    ['no summary here', undefined],
  ])('%s', (text, value) => {
    expect(readSummaryNumber(LEVEL_PATTERNS.peakDb, text)).toBe(value);
  });

  it('reads the last summary, not the per-frame lines or channel blocks before it', () => {
    const text = [
      '[Parsed_astats_0] Channel: 1',
      '[Parsed_astats_0] Peak level dB: -3.000000',
      '[Parsed_astats_0] Overall',
      '[Parsed_astats_0] Peak level dB: -1.500000',
      '[Parsed_ebur128_1] t: 0.4  TARGET:-23 LUFS  M: -20.0 S: -20.0  I: -20.0 LUFS  LRA:  20.0 LU  FTPK: -1.0 dBFS  TPK: -1.0 dBFS',
      '[Parsed_ebur128_1] Summary:',
      '  Integrated loudness:',
      '    I:         -18.3 LUFS',
      '    Threshold: -28.3 LUFS',
      '  Loudness range:',
      '    LRA:         0.0 LU',
      '    LRA low:   -18.4 LUFS',
      '  True peak:',
      '    Peak:       -1.4 dBFS',
    ].join('\n');
    expect(readLevels(text)).toEqual({
      peakDb: -1.5,
      rmsDb: undefined,
      clippedSamples: 0,
      lufs: -18.3,
      lra: 0,
      truePeakDb: -1.4,
    });
  });

  it('counts clipped samples only for a peak at −0.01 dB or above', () => {
    const counted = (peak: string) =>
      readLevels(`Peak level dB: ${peak}\nRMS level dB: -9.0\nPeak count: 37.000000\n`).clippedSamples;
    expect([counted('-0.005'), counted('0.000000'), counted('-0.5'), counted('-inf')]).toEqual([37, 37, 0, 0]);
  });
});
