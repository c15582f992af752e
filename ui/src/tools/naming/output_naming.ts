// Output names for every tool that writes files: never an existing path, and never a name that
// another running job has already chosen.
import { getBridge } from '../../bridge/registry';
import type { SystemBridge } from '../../bridge/system_bridge';
import { fileName, folderOf, joinPath, suffixOf } from '../../shared/paths';
import { LAST_NUMBER, MAX_NAME_BYTES, cutToBytes, fitName, utf8Length } from './name_length';

export type NamingFiles = Pick<SystemBridge, 'exists' | 'mkdirp'>;

// Names handed out and not yet released. A file is written long after its name is chosen (ffmpeg
// overwrites), so two jobs checking the disk alone could pick the same free name.
const heldNames = new Set<string>();

/** The last component without its extension: clip.final.mov gives clip.final. */
export function fileStem(path: string): string {
  const name = fileName(path);
  const suffix = suffixOf(path);
  return suffix === '' ? name : name.slice(0, name.length - suffix.length);
}

/**
 * "<stem> (<n>)<extension>". A name that already takes all a name may (one typed in a save dialog)
 * gives up its last characters to the number.
 */
function numberedName(stem: string, n: number, extension: string): string {
  const tail = ` (${n})${extension}`;
  const room = MAX_NAME_BYTES - utf8Length(tail);
  return (utf8Length(stem) > room ? cutToBytes(stem, room).trimEnd() : stem) + tail;
}

/**
 * The path itself when nothing is there, else "<stem> (<n>)<extension>" for the first free n.
 * The name chosen is held until `releaseNames` gives it back (a tool that never releases it only
 * keeps that name from being chosen again in this session).
 */
export async function uniquePath(path: string, files: NamingFiles = getBridge()): Promise<string> {
  const folder = folderOf(path);
  const stem = fileStem(path);
  const extension = suffixOf(path);
  for (let n = 0; n <= LAST_NUMBER; n++) {
    const candidate = n === 0 ? path : joinPath(folder, numberedName(stem, n, extension));
    if (heldNames.has(candidate)) continue;
    const taken = await files.exists(candidate);
    // Another job may have chosen this name while the disk was asked.
    if (taken || heldNames.has(candidate)) continue;
    heldNames.add(candidate);
    return candidate;
  }
  throw new Error(`Impossibile trovare un nome libero per ${path}: i numeri da 1 a ${LAST_NUMBER} sono già usati`);
}

/** Gives names chosen by `uniquePath` back once their job has ended. */
export function releaseNames(...paths: (string | null | undefined)[]): void {
  for (const path of paths) if (path) heldNames.delete(path);
}

function targetFolder(source: string, outputDir: string | null | undefined): string {
  return outputDir ? outputDir : folderOf(source);
}

/**
 * "<folder>/<stem><suffix>.<ext>", made unique; the folder is created first. A stem too long for
 * the whole to be one name is cut, as `fitName` cuts.
 */
export async function outputFile(
  source: string,
  ext: string,
  outputDir: string | null | undefined,
  suffix = '',
  files: NamingFiles = getBridge(),
): Promise<string> {
  const folder = targetFolder(source, outputDir);
  await files.mkdirp(folder);
  const ending = `${suffix}.${ext}`;
  return uniquePath(joinPath(folder, fitName(fileStem(source) + ending, ending)), files);
}

/** "<folder>/<stem> - <label>", the stem cut as in `outputFile`, made unique; not created here. */
export function outputFolder(
  source: string,
  label: string,
  outputDir: string | null | undefined,
  files: NamingFiles = getBridge(),
): Promise<string> {
  const folder = targetFolder(source, outputDir);
  const ending = ` - ${label}`;
  return uniquePath(joinPath(folder, fitName(fileStem(source) + ending, ending)), files);
}
