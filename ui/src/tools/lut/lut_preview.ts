// The LUT tool's before/after preview: the core fits the sample image to the preview width,
// grades it with the ".cube" table and hands back two JPEGs, shown as data URLs.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { Engines } from '../../services/engines';
import { bytesToDataUrl } from '../../shared/base64';

/** Width of the preview pictures; the interface never decodes the full-size sample. */
export const LUT_PREVIEW_WIDTH = 900;

export async function lutPreview(
  bridge: SystemBridge,
  image: string,
  cube: string,
): Promise<{ before: string; after: string }> {
  const preview = await bridge.lutPreview(image, cube, LUT_PREVIEW_WIDTH);
  return {
    before: bytesToDataUrl(preview.before, 'image/jpeg'),
    after: bytesToDataUrl(preview.after, 'image/jpeg'),
  };
}

export function lutPreviewEngine(bridge: () => SystemBridge): Pick<Engines, 'lutPreview'> {
  return { lutPreview: (image, cube) => lutPreview(bridge(), image, cube) };
}
