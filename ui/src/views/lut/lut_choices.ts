// The LUT view's fixed choices and the names it suggests.
import type { FileFilter } from '../../bridge/core_types';
import { fileName, folderOf, joinPath, withoutExtension } from '../../shared/paths';
import { fitName } from '../../tools/naming/name_length';

export const LUT_SIZES = [
  { value: 17, label: '17 punti (leggera, per app mobili)' },
  { value: 33, label: '33 punti (consigliata)' },
  { value: 65, label: '65 punti (massima precisione)' },
] as const;
export const DEFAULT_LUT_SIZE = 33;

export const PRESET_FILTERS: FileFilter[] = [{ name: 'Preset Lightroom', extensions: ['xmp', 'lrtemplate'] }];
export const GRADED_FILTERS: FileFilter[] = [
  { name: 'Immagine', extensions: ['tif', 'tiff', 'png', 'jpg', 'jpeg'] },
];
export const SAMPLE_FILTERS: FileFilter[] = [
  { name: 'Immagini', extensions: ['jpg', 'jpeg', 'png', 'tif', 'tiff', 'webp', 'heic'] },
];

export const isPresetFile = (path: string) => /\.(xmp|lrtemplate)$/i.test(path);
export const isGradedImage = (path: string) => /\.(tiff?|png|jpe?g)$/i.test(path);
export const isJpeg = (path: string) => /\.jpe?g$/i.test(path);

/**
 * Where the exact method suggests saving the table of a graded image: beside it, named after it
 * without the "Morfanto HALD" the identity image's name began with.
 */
export function suggestedCubePath(image: string): string {
  const stem = withoutExtension(fileName(image)).replace(/^morfanto hald\s*-?\s*/i, '');
  return joinPath(folderOf(image), fitName(`${stem === '' ? 'LUT' : stem}.cube`));
}
