// "Salva spettrogramma": the exported picture written where the user chooses, then shown.
import type { ServiceLayer } from '../../services/service_layer';
import { withoutExtension } from '../../shared/paths';
import type { AudioAnalysis } from '../../tools/analyze/audio_analysis';
import { renderSpectrogramPng } from '../../tools/analyze/spectrogram_png';

/** Beside the analysed file: "<folder>/<name without extension> - spettrogramma.png". */
export function spectrogramSavePath(analysis: AudioAnalysis): string {
  const path = analysis.file;
  const at = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return `${path.slice(0, Math.max(at, 0))}/${withoutExtension(analysis.name)} - spettrogramma.png`;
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
