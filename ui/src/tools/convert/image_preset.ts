// Image presets: the core's image job, fed with one frame first when the source is a video.
import type { ImageJob } from '../../bridge/core_types';
import type { SystemBridge } from '../../bridge/system_bridge';
import type { MediaInfo } from '../../services/media_info';
import { joinPath } from '../../shared/paths';
import type { ConversionPreset } from '../../services/presets/conversion_preset';
import { defaultFilters, type ConversionSettings } from '../../services/presets/conversion_settings';
import { fixed3, nearestInt } from './ffmpeg_numbers';

function sizeOrNull(value: number | null | undefined): number | null {
  return value === null || value === undefined || value === 0 ? null : value;
}

/** The image job of one image-preset conversion, keys in the core's order. */
export function imageJobFor(
  input: string,
  output: string,
  settings: ConversionSettings,
  preset: ConversionPreset,
): ImageJob {
  const resolution = settings.resolution;
  const custom = resolution === 'custom';
  return {
    input,
    output,
    format: preset.ext,
    quality: nearestInt(Math.min(100, Math.max(1, settings.imageQuality))),
    crop: settings.crop ?? null,
    resizeMode: resolution === 'keep' ? 'keep' : custom ? 'exact' : 'short',
    width: custom ? sizeOrNull(settings.customWidth) : resolution === 'keep' ? null : Number(resolution),
    height: custom ? sizeOrNull(settings.customHeight) : null,
    rotate: settings.rotate,
    flipH: settings.flipH,
    flipV: settings.flipV,
    filters: { ...defaultFilters, ...settings.imageFilters },
    lut: settings.lutFile ?? null,
    stripMetadata: settings.stripMetadata,
  };
}

export async function runImagePreset(
  bridge: SystemBridge,
  info: MediaInfo,
  settings: ConversionSettings,
  preset: ConversionPreset,
  output: string,
): Promise<string> {
  let tmpDir: string | null = null;
  try {
    let input = info.path;
    if (info.kind === 'video') {
      tmpDir = await bridge.tempDir('morfanto-img-');
      input = joinPath(tmpDir, 'frame.png');
      const at = Math.max(0, settings.trimStart ?? 0);
      await bridge.ffmpeg([
        '-hide_banner', '-y', '-nostdin', '-ss', fixed3(at), '-i', info.path, '-frames:v', '1', input,
      ]);
    }
    await bridge.imageProcess(imageJobFor(input, output, settings, preset));
    return output;
  } finally {
    if (tmpDir !== null) {
      try {
        await bridge.remove(tmpDir);
      } catch {
        // A folder left behind never replaces the job's outcome.
      }
    }
  }
}
