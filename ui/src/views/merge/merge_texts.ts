// What the merge view decides from the files' probes.
import type { MediaInfo } from '../../services/media_info';

export const MERGE_FORMATS = ['mp4', 'mkv', 'mov', 'webm', 'mp3', 'm4a', 'flac', 'wav'];

function signature(info: MediaInfo): string {
  return info.streams
    .map((stream) => `${stream.type}:${stream.codec}:${stream.width ?? ''}x${stream.height ?? ''}`)
    .join(',');
}

/** More than one probe, and every probe's streams alike (type, codec and picture size). */
export function homogeneous(probes: readonly MediaInfo[]): boolean {
  if (probes.length < 2) return false;
  const first = signature(probes[0]);
  return probes.every((info) => signature(info) === first);
}
