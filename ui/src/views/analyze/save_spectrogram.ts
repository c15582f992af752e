// "Salva spettrogramma": the exported picture written where the user chooses, then shown.
import { failureAt } from '../../bridge/errors';
import type { ServiceLayer } from '../../services/service_layer';
import { folderOf, joinPath, withoutExtension } from '../../shared/paths';
import type { AudioAnalysis } from '../../tools/analyze/audio_analysis';
import { renderSpectrogramPng } from '../../tools/analyze/spectrogram_png';
import { fitName } from '../../tools/naming/name_length';

/**
 * Beside the analysed file: "<folder>/<name without extension> - spettrogramma.png", the name cut
 * to fit.
 */
export function spectrogramSavePath(analysis: AudioAnalysis): string {
  const ending = ' - spettrogramma.png';
  return joinPath(folderOf(analysis.file), fitName(withoutExtension(analysis.name) + ending, ending));
}

type SaveServices = Pick<ServiceLayer, 'saveAs' | 'writeFile' | 'reveal'>;

/**
 * Asks where, writes the picture there and shows it in the file manager. Answers the failure's
 * text, with the path, when the picture could not be made or written; nothing otherwise, also
 * when the dialog was cancelled.
 */
export async function saveSpectrogram(
  services: SaveServices, analysis: AudioAnalysis, render = renderSpectrogramPng,
): Promise<string | undefined> {
  const path = await services.saveAs(spectrogramSavePath(analysis), [
    { name: 'PNG', extensions: ['png'] },
  ]);
  if (!path) return undefined;
  try {
    await services.writeFile(path, await render(analysis));
  } catch (failure) {
    return failureAt(path, failure);
  }
  // The file is written: a file manager that does not open is no failure of the save.
  await services.reveal(path).catch(() => undefined);
  return undefined;
}
