// One queued conversion from start to finish: probe, names, temporary folder, plan, passes and
// clean-up after success, failure or cancellation.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { RunContext } from '../../queue/job_types';
import type { Capabilities } from '../../services/capabilities';
import { probeFile } from '../../services/probe';
import { extensionOf } from '../../shared/paths';
import type { ConversionPreset } from '../../services/presets/conversion_preset';
import type { ConversionSettings } from '../../services/presets/conversion_settings';
import { settingsProblem } from '../../services/presets/setting_limits';
import { fileStem, outputFile, outputFolder, releaseNames } from '../naming/output_naming';
import { removeTemporaryFiles } from '../outputs/incomplete_files';
import { buildConversionPlan } from './conversion_plan';
import { containerOf } from './encoders';
import { checkHlsOutput, clearHlsOutput } from './hls_output';
import { runImagePreset } from './image_preset';
import { trimProblem } from './trim_problem';

export const IMAGE_SOURCE_TEXT =
  'Per le immagini scegli un formato immagine (o usa lo strumento Slideshow)';
export const PDF_SOURCE_TEXT = 'Per i PDF usa lo strumento "PDF → immagini"';
const UNREADABLE_TEXT = 'FFmpeg non riesce a leggere questo file';

function outputExtension(source: string, settings: ConversionSettings, preset: ConversionPreset) {
  if (preset.kind === 'custom') {
    const ext = settings.customExt || 'mp4';
    return ext.startsWith('.') ? ext.slice(1) : ext;
  }
  if (preset.kind === 'remux') {
    const ext = extensionOf(source);
    return containerOf(ext).remuxTarget ? ext : 'mp4';
  }
  return preset.ext;
}

async function ignoreFailure(work: Promise<unknown>): Promise<void> {
  try {
    await work;
  } catch {
    // Clean-up failures never replace the job's own outcome.
  }
}

export async function convertFile(
  bridge: SystemBridge,
  source: string,
  settings: ConversionSettings,
  preset: ConversionPreset,
  caps: Capabilities,
  context: RunContext,
): Promise<string[]> {
  const limits = settingsProblem(settings, preset.kind);
  if (limits) throw new Error(limits);
  const info = await probeFile(bridge, source);
  const problem = await trimProblem(bridge, info, settings, preset.kind, { signal: context.signal });
  if (problem) throw new Error(problem);

  if (preset.kind === 'image') {
    const output = await outputFile(source, preset.ext, settings.outputDir, '', bridge);
    try {
      context.onProgress(0.2);
      await runImagePreset(bridge, info, settings, preset, output);
      return [output];
    } finally {
      releaseNames(output);
    }
  }
  if (info.kind === 'image') throw new Error(IMAGE_SOURCE_TEXT);
  if (info.kind === 'pdf') throw new Error(PDF_SOURCE_TEXT);
  if (info.streams.length === 0) throw new Error(info.error || UNREADABLE_TEXT);

  const ext = outputExtension(source, settings, preset);
  let outDir: string | undefined;
  let output: string;
  if (preset.kind === 'frames' || preset.kind === 'hls') {
    const label = preset.kind === 'frames' ? 'fotogrammi' : 'HLS';
    outDir = await outputFolder(source, label, settings.outputDir, bridge);
    output = `${outDir}/index.m3u8`;
  } else {
    const suffix = preset.kind === 'remux' ? ' (riparato)' : '';
    output = await outputFile(source, ext, settings.outputDir, suffix, bridge);
  }

  try {
    const tmpDir = await bridge.tempDir('morfanto-');
    try {
      const plan = buildConversionPlan(info, settings, preset, {
        input: source,
        output,
        outDir,
        baseName: fileStem(source),
        tmpDir,
        nullDevice: '/dev/null',
        caps,
      });
      for (const folder of plan.mkdirs) await bridge.mkdirp(folder);
      const count = plan.steps.length;
      for (let step = 0; step < count; step++) {
        const message = count > 1 ? `Passata ${step + 1} di ${count}` : undefined;
        await bridge.ffmpeg(plan.steps[step], {
          duration: plan.duration,
          signal: context.signal,
          onProgress: (fraction) => context.onProgress((step + fraction) / count, message),
        });
      }
      if (preset.kind === 'hls' && outDir !== undefined) await checkHlsOutput(bridge, outDir, output);
      return plan.outputs;
    } catch (failure) {
      // A folder of frames or segments keeps the files finished; what was being written goes.
      if (outDir === undefined) await ignoreFailure(bridge.remove(output));
      else if (preset.kind === 'hls') await clearHlsOutput(bridge, outDir);
      else await removeTemporaryFiles(bridge, outDir);
      throw failure;
    } finally {
      await ignoreFailure(bridge.remove(tmpDir));
    }
  } finally {
    releaseNames(output, outDir);
  }
}
