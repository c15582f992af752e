// How a spectrogram is drawn within bounded memory: showspectrumpic keeps every decoded sample of
// its input until the end (4 bytes per sample and channel), so a long recording is drawn in
// pieces of bounded length, each into its own columns of the one picture.

/** Columns of the drawn picture (its width without the legend). */
export const SPECTROGRAM_COLUMNS = 1280;

/**
 * Decoded samples one run may hold: with ffmpeg's own needs, a run stays near 0.35 GB. The runs
 * regroup the samples into large frames before showspectrumpic (spectrogram_args.ts), which
 * otherwise keeps about 1.2 KB more with every frame it is given, so this holds whatever the
 * codec's or the container's packets: PCM in 1 ms Matroska packets, G.711 in 10 ms ones and
 * G.723.1 all peak near 340 MiB at this bound.
 */
export const PIECE_BYTES = 256 * 1024 * 1024;

/** Channels assumed when the probe gives none, so that the bound still holds. */
const UNKNOWN_CHANNELS = 8;

export interface SpectrogramPiece {
  /** Seconds from the start of the file, three decimals. */
  start: number;
  /** Seconds drawn from `start`, three decimals. */
  length: number;
}

export type SpectrogramPlan =
  /**
   * One run over the whole file, its input limited to the `length` a run may hold, past the
   * duration: a recording longer than its duration says is still drawn to its end, within that
   * bound, and the picture's time labels follow what was read.
   */
  | { kind: 'whole'; length: number }
  /** The duration is unknown: one run over at most the first `length` seconds. */
  | { kind: 'head'; length: number }
  /**
   * One run per piece, each drawn into `columns` columns, joined left to right. When `partial`,
   * a piece covers only the first `length` seconds of its `span`. The last piece reads on past
   * the duration to the bound, so that nothing after a duration that falls short is lost.
   */
  | { kind: 'pieces'; duration: number; columns: number; span: number; partial: boolean; pieces: SpectrogramPiece[] };

export interface AudioShape {
  /** Seconds; 0 or less when unknown. */
  duration: number;
  sampleRate: number;
  /** 0 when unknown. */
  channels: number;
}

const millis = (seconds: number) => Math.round(seconds * 1000) / 1000;

/** The piece counts whose pieces all get the same whole number of columns. */
const PIECE_COUNTS = Array.from({ length: SPECTROGRAM_COLUMNS }, (_, index) => index + 1).filter(
  (count) => SPECTROGRAM_COLUMNS % count === 0,
);

/** The longest stretch of this audio that one run may draw, in whole milliseconds. */
export function maxPieceSeconds(shape: AudioShape, pieceBytes = PIECE_BYTES): number {
  const bytesPerSecond = 4 * shape.sampleRate * (shape.channels > 0 ? shape.channels : UNKNOWN_CHANNELS);
  return Math.floor((pieceBytes / bytesPerSecond) * 1000) / 1000;
}

/**
 * The fewest pieces that keep every run within `pieceBytes`; past one piece per column, every
 * column is still drawn, from the start of its stretch only.
 */
export function planSpectrogram(shape: AudioShape, pieceBytes = PIECE_BYTES): SpectrogramPlan {
  const longest = maxPieceSeconds(shape, pieceBytes);
  const duration = shape.duration;
  if (!(duration > 0)) return { kind: 'head', length: longest };
  if (duration <= longest) return { kind: 'whole', length: longest };

  const needed = Math.ceil(duration / longest);
  const count = PIECE_COUNTS.find((candidate) => candidate >= needed) ?? SPECTROGRAM_COLUMNS;
  const span = duration / count;
  const partial = span > longest;
  const pieces = Array.from({ length: count }, (_, index) => {
    const start = millis(index * span);
    // Consecutive pieces meet exactly; a partial one, and the last, stop at the bound.
    const length = partial || index === count - 1 ? longest : millis((index + 1) * span) - start;
    return { start, length: millis(length) };
  });
  return { kind: 'pieces', duration, columns: SPECTROGRAM_COLUMNS / count, span, partial, pieces };
}
