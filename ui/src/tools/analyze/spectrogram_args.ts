// The spectrogram runs: one 1280 × 540 picture with its legend, drawn by showspectrumpic, either
// in one run or in pieces joined under the legend of the whole file.
import { joinPath } from '../../shared/paths';
import { SPECTROGRAM_COLUMNS, type SpectrogramPiece } from './spectrogram_plan';

/**
 * ffmpeg 5.1's showspectrumpic takes minutes at a height of 540 and seconds at 512 (its transform
 * size follows the height), so the picture is drawn 512 high and scaled to the size a 540-high
 * picture with its legend has (1564 × 668).
 */
const DRAWN_HEIGHT = 512;
const DRAWN = `${SPECTROGRAM_COLUMNS}x${DRAWN_HEIGHT}`;
export const SPECTROGRAM_WIDTH = 1564;
export const SPECTROGRAM_HEIGHT = 668;

const LOOK = 'mode=combined:color=intensity:scale=log:fscale=lin:drange=120';
const TO_FINAL_SIZE = `scale=${SPECTROGRAM_WIDTH}:${SPECTROGRAM_HEIGHT}`;
const START = ['-hide_banner', '-v', 'error', '-y', '-nostdin'];

/**
 * Where showspectrumpic's legend puts things around the drawn area: the area starts 64 rows down
 * and is centred across; the time labels (8-pixel font, at most 9 characters centred on their
 * tick) sit 12 rows above it and 6 rows below it.
 */
const AREA_TOP = 64;
const LABEL_ROWS = 8;
const TOP_LABELS = AREA_TOP - 12;
const BOTTOM_LABELS = AREA_TOP + DRAWN_HEIGHT + 6;
const LABEL_OVERHANG = 40;

const seconds = (value: number) => value.toFixed(3);

/**
 * showspectrumpic keeps about 1.2 KB with every frame it is given, on top of its samples: 1 ms PCM
 * packets cost 1.9 GB for 23 minutes. Frames of 4096 samples make that negligible whatever the
 * input's packets, and give the same picture (the last frame is not padded).
 */
const LARGE_FRAMES = 'asetnsamples=n=4096:p=0';

function picture(streamIndex: number, size: string, legend: boolean): string {
  return `[0:${streamIndex}]${LARGE_FRAMES},showspectrumpic=s=${size}:legend=${legend ? 1 : 0}:${LOOK}`;
}

/** The file's first `length` seconds (the whole file when it ends before) in one run. */
export function spectrogramArgs(path: string, streamIndex: number, png: string, length: number): string[] {
  return [...START, '-t', seconds(length), '-i', path,
    '-lavfi', `${picture(streamIndex, DRAWN, true)},${TO_FINAL_SIZE}`, '-frames:v', '1', png];
}

/** One piece's columns, without legend. */
export function pieceArgs(
  path: string, streamIndex: number, piece: SpectrogramPiece, columns: number, png: string,
): string[] {
  return [...START, '-ss', seconds(piece.start), '-t', seconds(piece.length), '-i', path,
    '-lavfi', picture(streamIndex, `${columns}x${DRAWN_HEIGHT}`, false), '-frames:v', '1', png];
}

/**
 * The legend of the file's stream (frequencies, rate, channels, colour scale), drawn around its
 * first second: everything but the time labels, which follow the length of the input.
 */
export function legendArgs(path: string, streamIndex: number, png: string): string[] {
  return [...START, '-t', seconds(1), '-i', path, '-lavfi', picture(streamIndex, DRAWN, true),
    '-frames:v', '1', png];
}

/** Silence of the file's duration at the lowest rate that keeps the labels exact. */
const TIME_AXIS_SAMPLES = 4_000_000;

/** The time labels of the whole duration, drawn around silence at a low rate. */
export function timeAxisArgs(duration: number, png: string): string[] {
  const rate = Math.max(1, Math.floor(TIME_AXIS_SAMPLES / duration));
  return [...START, '-f', 'lavfi', '-t', seconds(duration), '-i', `anullsrc=r=${rate}:cl=mono`,
    '-lavfi', `[0:0]showspectrumpic=s=${DRAWN}:legend=1:${LOOK}`, '-frames:v', '1', png];
}

/** The numbered piece pictures, read back as one image sequence (`%` in the folder doubled). */
export function pieceName(folder: string, index: number): string {
  return joinPath(folder, `pezzo-${String(index).padStart(4, '0')}.png`);
}

function pieceSequence(folder: string): string {
  return joinPath(folder.replaceAll('%', '%%'), 'pezzo-%04d.png');
}

/** showspectrumpic's own pixels: scaled from them, the joined picture matches a single run's. */
const FULL_RANGE_YUV = 'format=yuvj444p';

/**
 * The pieces side by side over the drawn area of the legend, the time labels of the whole
 * duration over its own, then the final size. Missing last pieces stay black.
 */
export function joinArgs(legend: string, timeAxis: string, folder: string, count: number, png: string): string[] {
  const labelsWidth = SPECTROGRAM_COLUMNS + 2 * LABEL_OVERHANG;
  const labelsX = `(in_w-${SPECTROGRAM_COLUMNS})/2-${LABEL_OVERHANG}`;
  const overLabelsX = `(W-${SPECTROGRAM_COLUMNS})/2-${LABEL_OVERHANG}`;
  const graph = [
    `[2]tile=layout=${count}x1[area]`,
    '[1]split[t1][t2]',
    `[t1]crop=w=${labelsWidth}:h=${LABEL_ROWS}:x=${labelsX}:y=${TOP_LABELS}[top]`,
    `[t2]crop=w=${labelsWidth}:h=${LABEL_ROWS}:x=${labelsX}:y=${BOTTOM_LABELS}[bottom]`,
    `[0][area]overlay=x=(W-${SPECTROGRAM_COLUMNS})/2:y=${AREA_TOP}:format=rgb[drawn]`,
    `[drawn][top]overlay=x=${overLabelsX}:y=${TOP_LABELS}:format=rgb[labelled]`,
    `[labelled][bottom]overlay=x=${overLabelsX}:y=${BOTTOM_LABELS}:format=rgb,${FULL_RANGE_YUV},${TO_FINAL_SIZE}`,
  ].join(';');
  return [...START, '-i', legend, '-i', timeAxis, '-i', pieceSequence(folder),
    '-filter_complex', graph, '-frames:v', '1', png];
}
