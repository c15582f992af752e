import { describe, expect, it } from 'vitest';
import { maxPieceSeconds, PIECE_BYTES, planSpectrogram, SPECTROGRAM_COLUMNS, type AudioShape } from './spectrogram_plan';

const MIB = 1024 * 1024;
const stereo48 = (duration: number): AudioShape => ({ duration, sampleRate: 48000, channels: 2 });

describe('maxPieceSeconds', () => {
  it.each([
    // 256 MiB of 32-bit samples, in whole milliseconds.
    [{ sampleRate: 48000, channels: 2 }, 699.05],
    [{ sampleRate: 44100, channels: 1 }, 1521.742],
    [{ sampleRate: 192000, channels: 8 }, 43.69],
    // Channels unknown: counted as eight.
    [{ sampleRate: 48000, channels: 0 }, 174.762],
  ])('%j: %f s', (shape, seconds) => {
    expect(maxPieceSeconds({ duration: 1, ...shape })).toBe(seconds);
  });
});

describe('planSpectrogram', () => {
  it.each([
    // shape, pieces, columns per piece, span of a piece (s), partial
    ['just over the bound', stereo48(700), 2, 640, 350, false],
    ['1 h, 48 kHz stereo', stereo48(3600), 8, 160, 450, false],
    ['10 h, 48 kHz stereo', stereo48(36000), 64, 20, 562.5, false],
    ['1 h, 44.1 kHz mono', { duration: 3600, sampleRate: 44100, channels: 1 }, 4, 320, 900, false],
    ['10 min, channels unknown', { duration: 600, sampleRate: 48000, channels: 0 }, 4, 320, 150, false],
    ['15 h at 192 kHz, 8 channels', { duration: 54000, sampleRate: 192000, channels: 8 }, 1280, 1, 42.1875, false],
    ['100 h at 192 kHz, 8 channels', { duration: 360000, sampleRate: 192000, channels: 8 }, 1280, 1, 281.25, true],
  ])('%s', (_, shape, count, columns, span, partial) => {
    const plan = planSpectrogram(shape);
    expect(plan).toMatchObject({ kind: 'pieces', duration: shape.duration, columns, span, partial });
    if (plan.kind !== 'pieces') return;
    expect(plan.pieces).toHaveLength(count);
    expect(plan.columns * plan.pieces.length).toBe(SPECTROGRAM_COLUMNS);
    const bytesPerSecond = 4 * shape.sampleRate * (shape.channels || 8);
    const longest = maxPieceSeconds(shape);
    plan.pieces.forEach((piece, index) => {
      expect(Math.abs(piece.start - index * span)).toBeLessThanOrEqual(0.0006);
      // Within the bound, give or take the millisecond of rounding.
      expect((piece.length - 0.001) * bytesPerSecond).toBeLessThanOrEqual(PIECE_BYTES);
      const last = index === count - 1;
      if (!partial && !last) expect(Math.abs(piece.length - span)).toBeLessThanOrEqual(0.001);
      // The last piece reads on to the bound, past the duration.
      if (partial || last) expect(piece.length).toBe(longest);
    });
    if (!partial) expect(plan.pieces.at(-1)!.start + longest).toBeGreaterThanOrEqual(shape.duration);
  });

  it.each([
    // shape, the run's limit (s): what one run may hold, past the duration
    ['10 min, 48 kHz stereo', stereo48(600), 699.05],
    ['exactly the bound', stereo48(699.05), 699.05],
    ['8 s of 44.1 kHz stereo', { duration: 8.388, sampleRate: 44100, channels: 2 }, 760.871],
    ['G.723.1 just under the bound', { duration: 8388.017375, sampleRate: 8000, channels: 1 }, 8388.608],
  ])('draws %s in one run, its input limited to the bound rather than to the duration', (_, shape, length) => {
    expect(planSpectrogram(shape)).toEqual({ kind: 'whole', length });
  });

  it('makes consecutive pieces meet exactly and the last one reach past the duration', () => {
    const plan = planSpectrogram(stereo48(3000.001), 64 * MIB);
    if (plan.kind !== 'pieces') throw new Error(plan.kind);
    const ends = plan.pieces.map((piece) => Math.round((piece.start + piece.length) * 1000));
    expect(ends.slice(0, -1)).toEqual(plan.pieces.slice(1).map((piece) => Math.round(piece.start * 1000)));
    expect(plan.pieces.at(-1)!.length).toBe(maxPieceSeconds(stereo48(0), 64 * MIB));
    expect(ends.at(-1)).toBeGreaterThan(3000001);
    for (const piece of plan.pieces) {
      expect(Number(piece.start.toFixed(3))).toBe(piece.start);
      expect(Number(piece.length.toFixed(3))).toBe(piece.length);
    }
  });

  it.each([0, -1, Number.NaN])('draws at most the bound when the duration is unknown (%f)', (duration) => {
    expect(planSpectrogram(stereo48(duration))).toEqual({ kind: 'head', length: 699.05 });
  });

  it('follows the bound it is given', () => {
    expect(planSpectrogram({ duration: 20, sampleRate: 8000, channels: 1 }, 200_000)).toMatchObject({
      kind: 'pieces', columns: 320, span: 5,
      pieces: [{ start: 0, length: 5 }, { start: 5, length: 5 }, { start: 10, length: 5 }, { start: 15, length: 6.25 }],
    });
  });
});
