// Files a run was to write that are missing, empty or cut. ffmpeg 5.1 ends with status 0 and
// prints nothing when its HLS muxer or "-dump_attachment" cannot write (a full disk, a file-size
// limit): only the files show it. The error names the file and, when writing as many bytes beside
// it fails too, the system's cause.
import { errorText } from '../../bridge/errors';
import type { SystemBridge } from '../../bridge/system_bridge';
import { folderOf, joinPath } from '../../shared/paths';
import { removeQuietly } from './written_files';

export type CheckedFiles = Pick<SystemBridge, 'fileSize' | 'writeBytes' | 'remove'>;

/** The most written to learn the cause: a full disk refuses the first byte, a size limit the one past it. */
const CAUSE_WRITE_LIMIT = 16 * 1024 * 1024;

/** The size of the file at `path`, or null when there is none. */
export async function sizeOf(files: Pick<SystemBridge, 'fileSize'>, path: string): Promise<number | null> {
  try {
    return await files.fileSize(path);
  } catch {
    return null;
  }
}

/** What is wrong with a written file of `size` bytes (null: missing) that should hold `expected`. */
export function sizeProblem(size: number | null, expected?: number): string | null {
  if (size === null) return 'non scritto';
  if (expected !== undefined && size < expected) return `${size} byte scritti su ${expected}`;
  if (size === 0 && expected !== 0) return 'vuoto';
  return null;
}

/**
 * The system's text when writing `bytes` bytes into `folder` fails, else null. The file written
 * to learn it is removed.
 */
async function writeFailure(files: CheckedFiles, folder: string, bytes: number): Promise<string | null> {
  const trial = joinPath(folder, `.morfanto-prova-${Date.now().toString(36)}${Math.random().toString(36).slice(2, 8)}`);
  try {
    await files.writeBytes(trial, new Uint8Array(Math.min(bytes, CAUSE_WRITE_LIMIT)));
  } catch (failure) {
    const text = errorText(failure);
    return text.startsWith(`${trial}: `) ? text.slice(trial.length + 2) : text;
  }
  await removeQuietly(files, trial);
  return null;
}

/**
 * "File incompleto: <path> (<problem>)", followed by the cause when a write one byte longer than
 * the file beside it fails as well. Asked before anything is removed, so that the disk is as the
 * run left it.
 */
export async function incompleteFileError(
  files: CheckedFiles,
  path: string,
  problem: string,
  size: number | null,
): Promise<Error> {
  const cause = await writeFailure(files, folderOf(path), (size ?? 0) + 1);
  return new Error(`File incompleto: ${path} (${problem})${cause ? `: ${cause}` : ''}`);
}

/**
 * Removes the ".tmp" files that ffmpeg's temporary-file options leave in `folder` when a run
 * stops before it renames them. Only for a folder the job made itself.
 */
export async function removeTemporaryFiles(files: Pick<SystemBridge, 'readDir' | 'remove'>, folder: string): Promise<void> {
  let names: string[];
  try {
    names = await files.readDir(folder);
  } catch {
    return;
  }
  for (const name of names) if (name.endsWith('.tmp')) await removeQuietly(files, joinPath(folder, name));
}
