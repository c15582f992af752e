// The LUT tool's work: presets turned into ".cube" files by the colour model, the identity HALD
// image for grading in an outside editor, and a graded HALD image read back into a ".cube" file.
// Nothing here is queued or cancellable; presets are converted one after the other.
import type { SystemBridge } from '../../bridge/system_bridge';
import { errorText } from '../../bridge/errors';
import type { Engines, LutResult } from '../../services/engines';
import { fileName, folderOf, joinPath, suffixOf } from '../../shared/paths';
import { formatSize } from '../../shared/format';
import { fitName } from '../naming/name_length';
import { releaseNames, uniquePath } from '../naming/output_naming';
import { NO_ADJUSTMENT_NOTE, presetColourModel } from './colour_model';
import { lutFileName, writeCube } from './cube_writer';
import { resampleLut, sampleLutGrid } from './lut_grid';
import { lutPreviewEngine } from './lut_preview';
import { parsePreset } from './preset_reader';

/**
 * The largest preset file read. Real presets are a few kilobytes (a few hundred with masks); a
 * larger file is not a preset, and reading it would hold the page's thread for long.
 */
export const PRESET_SIZE_LIMIT = 16 * 1024 * 1024;

type LutFiles = Pick<
  SystemBridge,
  'exists' | 'mkdirp' | 'readText' | 'writeText' | 'fileSize' | 'haldIdentity' | 'haldRead'
>;

async function readPreset(files: LutFiles, path: string): Promise<string> {
  const size = await files.fileSize(path);
  if (size > PRESET_SIZE_LIMIT) {
    throw new Error(
      `${path}: il file è troppo grande per un preset (${formatSize(size)}, al massimo ${formatSize(PRESET_SIZE_LIMIT)})`,
    );
  }
  return files.readText(path);
}

/** Writes the text at the first free path for `wanted`; returns the path written. */
async function writeFree(files: LutFiles, wanted: string, text: string): Promise<string> {
  const path = await uniquePath(wanted, files);
  try {
    // The core writes beside the target and renames: the file is there whole or not at all.
    await files.writeText(path, text);
  } finally {
    releaseNames(path);
  }
  return path;
}

async function presetToCube(
  files: LutFiles,
  path: string,
  size: number,
  outputDir: string | null,
): Promise<LutResult> {
  const { name, values } = parsePreset(await readPreset(files, path), fileName(path));
  const { fn, report } = presetColourModel(values);
  const grid = sampleLutGrid(fn, size);
  const folder = outputDir || folderOf(path);
  await files.mkdirp(folder);
  const output = await writeFree(files, joinPath(folder, fitName(lutFileName(name) + '.cube')), writeCube(grid, size, name));
  const notes = report.applied.length === 0 ? [NO_ADJUSTMENT_NOTE, ...report.notes] : report.notes;
  return { file: path, name, output, applied: report.applied, ignored: report.ignored, notes };
}

/** One result per preset, in order; a preset that fails gets its error and the others go on. */
export async function lutFromPresets(
  files: LutFiles,
  paths: string[],
  size: number,
  outputDir: string | null,
): Promise<LutResult[]> {
  const results: LutResult[] = [];
  for (const path of paths) {
    try {
      results.push(await presetToCube(files, path, size, outputDir));
    } catch (failure) {
      results.push({
        file: path,
        name: fileName(path),
        applied: [],
        ignored: [],
        notes: [],
        error: errorText(failure),
      });
    }
  }
  return results;
}

/** Writes the 512 × 512 identity HALD image (64 entries per axis) at the path. */
export async function haldIdentity(files: LutFiles, path: string): Promise<string> {
  await files.mkdirp(folderOf(path));
  await files.haldIdentity(path);
  return path;
}

/** Reads a graded HALD image, resamples its table to N points and writes it as ".cube". */
export async function lutFromHald(
  files: LutFiles,
  image: string,
  size: number,
  output: string,
): Promise<string> {
  const table = await files.haldRead(image);
  // One pixel is one entry: no table to interpolate in, and no HALD an editor exports.
  if (table.size < 2 || table.data.length !== table.size ** 3 * 3) {
    throw new Error("L'immagine è troppo piccola per una HALD: esportala a dimensione originale (512×512)");
  }
  // Values that are not finite arrive as null; the writer holds every value to 0..1.
  const grid = resampleLut(Float32Array.from(table.data, (value) => value ?? 0), table.size, size);
  await files.mkdirp(folderOf(output));
  const name = fileName(image);
  const title = name.slice(0, name.length - suffixOf(image).length);
  return writeFree(files, output, writeCube(grid, size, title));
}

export function lutEngines(bridge: () => SystemBridge): Partial<Engines> {
  return {
    lutFromPresets: (paths, size, outputDir) => lutFromPresets(bridge(), paths, size, outputDir),
    haldIdentity: (path) => haldIdentity(bridge(), path),
    lutFromHald: (image, size, output) => lutFromHald(bridge(), image, size, output),
    ...lutPreviewEngine(bridge),
  };
}
