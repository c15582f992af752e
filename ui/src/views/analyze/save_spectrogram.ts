// "Salva spettrogramma": the exported picture written where the user chooses, then shown.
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

export async function saveSpectrogram(services: SaveServices, analysis: AudioAnalysis) {
  const path = await services.saveAs(spectrogramSavePath(analysis), [
    { name: 'PNG', extensions: ['png'] },
  ]);
  if (!path) return;
  try {
    await services.writeFile(path, await renderSpectrogramPng(analysis));
    await services.reveal(path);
  } catch {
    // A failed rendering or write is not shown.
  }
}
