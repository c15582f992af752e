// Whether an HLS folder is whole: a playlist that ends with #EXT-X-ENDLIST, and every segment it
// lists there, not empty and made of whole 188-byte transport-stream packets. ffmpeg 5.1 ends with
// status 0 when a segment or the playlist could not be written (a full disk), so the folder is
// checked after the run; what is not whole is removed.
import type { SystemBridge } from '../../bridge/system_bridge';
import { joinPath } from '../../shared/paths';
import { incompleteFileError, removeTemporaryFiles, sizeOf, sizeProblem } from '../outputs/incomplete_files';
import { removeQuietly } from '../outputs/written_files';

export type HlsFiles = Pick<SystemBridge, 'readDir' | 'readText' | 'fileSize' | 'writeBytes' | 'remove'>;

const TS_PACKET_BYTES = 188;
const END_TAG = '#EXT-X-ENDLIST';
const SEGMENT = /^segment_\d+\.ts$/;

interface Fault {
  path: string;
  problem: string;
  size: number | null;
}

/** Segment numbers grow past three digits: order by length, then by text. */
const inNumberOrder = (a: string, b: string) => a.length - b.length || (a < b ? -1 : a > b ? 1 : 0);

function segmentProblem(size: number | null): string | null {
  const problem = sizeProblem(size);
  if (problem !== null || size === null) return problem;
  return size % TS_PACKET_BYTES === 0 ? null : `tagliato a ${size} byte`;
}

/** The segment names a playlist lists; null when it does not end as a finished VOD playlist does. */
function listedSegments(text: string): string[] | null {
  const lines = text.split(/\r?\n/).map((line) => line.trim()).filter((line) => line !== '');
  if (lines.at(-1) !== END_TAG) return null;
  return lines.filter((line) => !line.startsWith('#'));
}

async function playlistFault(files: HlsFiles, playlist: string): Promise<{ fault?: Fault; listed: string[] }> {
  const size = await sizeOf(files, playlist);
  const problem = sizeProblem(size);
  if (problem) return { fault: { path: playlist, problem, size }, listed: [] };
  const listed = listedSegments(await files.readText(playlist));
  if (listed === null) return { fault: { path: playlist, problem: `senza ${END_TAG} alla fine`, size }, listed: [] };
  return { listed };
}

/**
 * The segments that are not whole, in number order: the first faulty one and every one after it
 * (ffmpeg writes them in turn, so a disk that filled up spoils them all), and the one before it
 * when the first faulty one is empty, since the disk may have filled exactly as that one ended.
 */
async function faultySegments(files: HlsFiles, folder: string, names: string[]): Promise<Fault[]> {
  const ordered = [...new Set(names)].sort(inNumberOrder);
  for (let at = 0; at < ordered.length; at++) {
    const path = joinPath(folder, ordered[at]);
    const size = await sizeOf(files, path);
    const problem = segmentProblem(size);
    if (problem === null) continue;
    const first = size === 0 && at > 0 ? at - 1 : at;
    const spoilt: Fault[] = ordered.slice(first).map((name) => ({ path: joinPath(folder, name), problem: '', size: null }));
    spoilt[at - first] = { path, problem, size };
    return spoilt;
  }
  return [];
}

async function segmentsOnDisk(files: HlsFiles, folder: string): Promise<string[]> {
  try {
    return (await files.readDir(folder)).filter((name) => SEGMENT.test(name));
  } catch {
    return [];
  }
}

/**
 * Checks the folder of a finished HLS run. When the playlist or a segment is not whole, removes
 * the playlist and the segments it cannot vouch for, and fails naming the first faulty file.
 */
export async function checkHlsOutput(files: HlsFiles, folder: string, playlist: string): Promise<void> {
  const { fault: playlistProblem, listed } = await playlistFault(files, playlist);
  const names = [...listed, ...(await segmentsOnDisk(files, folder))];
  const segments = await faultySegments(files, folder, names);
  const first = segments.find((segment) => segment.problem !== '');
  const fault = first ?? playlistProblem;
  if (!fault) return;
  // Asked before anything is removed, so the cause is read off the disk as the run left it.
  const error = await incompleteFileError(files, fault.path, fault.problem, fault.size);
  await removeQuietly(files, playlist);
  for (const segment of segments) await removeQuietly(files, segment.path);
  throw error;
}

/**
 * After a run that failed or was cancelled: the files left under ".tmp" names and the segments
 * that are not whole go; finished segments stay.
 */
export async function clearHlsOutput(files: HlsFiles, folder: string): Promise<void> {
  await removeTemporaryFiles(files, folder);
  const segments = await faultySegments(files, folder, await segmentsOnDisk(files, folder));
  for (const segment of segments) await removeQuietly(files, segment.path);
}
