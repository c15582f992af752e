// The spectrogram of one stream as a PNG data URL: one run for a recording that fits in the
// memory bound, else its pieces joined under the legend of the whole file.
import type { SystemBridge } from '../../bridge/system_bridge';
import { bytesToDataUrl } from '../../shared/base64';
import { formatDuration } from '../../shared/format';
import { joinPath } from '../../shared/paths';
import { joinArgs, legendArgs, pieceArgs, pieceName, spectrogramArgs, timeAxisArgs } from './spectrogram_args';
import { type AudioShape, PIECE_BYTES, planSpectrogram, type SpectrogramPlan } from './spectrogram_plan';
import { measureStreamEnd } from './stream_end';

export interface Spectrogram {
  /** Data URL of the PNG. */
  picture: string;
  /** Set when the picture leaves part of the recording out: says which, for the card. */
  note?: string;
}

export interface SpectrogramOptions {
  /** Decoded bytes one run may hold. */
  pieceBytes?: number;
}

/** Temporary folders of spectrograms being drawn, removed also when the page goes away. */
const liveTempFolders = new Map<string, SystemBridge>();
let removingOnPageExit = false;

function removeOnPageExit(): void {
  if (removingOnPageExit || typeof window === 'undefined') return;
  removingOnPageExit = true;
  window.addEventListener('pagehide', () => {
    for (const [folder, bridge] of liveTempFolders) bridge.remove(folder).catch(() => undefined);
  });
}

const wholeSeconds = (value: number) => `${Math.max(1, Math.floor(value))} s`;

/** Draws into `png`; returns the note when only part of the recording is drawn. */
async function draw(
  bridge: SystemBridge, path: string, streamIndex: number, plan: SpectrogramPlan, folder: string, png: string,
): Promise<string | undefined> {
  if (plan.kind === 'whole') {
    await bridge.ffmpeg(spectrogramArgs(path, streamIndex, png, plan.length));
    return undefined;
  }
  if (plan.kind === 'head') {
    await bridge.ffmpeg(spectrogramArgs(path, streamIndex, png, plan.length));
    return `Durata sconosciuta: lo spettrogramma mostra al più i primi ${formatDuration(plan.length)}.`;
  }
  for (const [index, piece] of plan.pieces.entries()) {
    const piecePng = pieceName(folder, index);
    await bridge.ffmpeg(pieceArgs(path, streamIndex, piece, plan.columns, piecePng));
    // Nothing drawn: the recording ends before this piece (its duration was overstated), and
    // the remaining columns stay black.
    if (!(await bridge.exists(piecePng))) break;
  }
  const legend = joinPath(folder, 'legenda.png');
  const timeAxis = joinPath(folder, 'tempo.png');
  await bridge.ffmpeg(legendArgs(path, streamIndex, legend));
  await bridge.ffmpeg(timeAxisArgs(plan.duration, timeAxis));
  await bridge.ffmpeg(joinArgs(legend, timeAxis, folder, plan.pieces.length, png));
  if (!plan.partial) return undefined;
  return `Registrazione molto lunga: ogni colonna dello spettrogramma rappresenta ${wholeSeconds(plan.span)} ` +
    `di audio, ma ne analizza solo i primi ${wholeSeconds(plan.pieces[0].length)}.`;
}

/**
 * The plan for the stream's duration: the longer of the probe's and the one its packets give, so
 * that neither a duration estimated short nor one a container rounds down leaves the end of the
 * recording out.
 */
export async function measuredPlan(
  bridge: SystemBridge, path: string, streamIndex: number, shape: AudioShape, pieceBytes = PIECE_BYTES,
): Promise<SpectrogramPlan> {
  const measured = await measureStreamEnd(bridge, path, streamIndex);
  const probed = shape.duration > 0 ? shape.duration : 0;
  return planSpectrogram({ ...shape, duration: Math.max(probed, measured) }, pieceBytes);
}

export async function drawSpectrogram(
  bridge: SystemBridge, path: string, streamIndex: number, shape: AudioShape,
  { pieceBytes = PIECE_BYTES }: SpectrogramOptions = {},
): Promise<Spectrogram> {
  removeOnPageExit();
  const plan = await measuredPlan(bridge, path, streamIndex, shape, pieceBytes);
  const folder = await bridge.tempDir('morfanto-spec-');
  liveTempFolders.set(folder, bridge);
  try {
    const png = joinPath(folder, 'spettro.png');
    const note = await draw(bridge, path, streamIndex, plan, folder, png);
    const picture = bytesToDataUrl(await bridge.readBytes(png), 'image/png');
    return note === undefined ? { picture } : { picture, note };
  } finally {
    liveTempFolders.delete(folder);
    await bridge.remove(folder).catch(() => undefined);
  }
}
