// The conversion engines as the service layer takes them.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { Engines } from '../../services/engines';
import { outputFolder } from '../naming/output_naming';
import { convertFile } from './convert_file';
import { extractFrame, makeThumbnail } from './frame_grabs';
import { trimProblem } from './trim_problem';

export function conversionEngines(
  bridge: () => SystemBridge,
): Pick<Engines, 'convertFile' | 'trimProblem' | 'makeThumbnail' | 'extractFrame' | 'outputFolder'> {
  return {
    convertFile: (path, settings, preset, caps, context) =>
      convertFile(bridge(), path, settings, preset, caps, context),
    trimProblem: (info, trim, kind, signal) =>
      trimProblem(bridge(), info, trim, kind, { signal, probeFirst: true }),
    makeThumbnail: (info, width) => makeThumbnail(bridge(), info, width),
    extractFrame: (path, seconds, width) => extractFrame(bridge(), path, seconds, width),
    outputFolder: (source, label, outputDir) => outputFolder(source, label, outputDir, bridge()),
  };
}
