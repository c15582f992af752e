import type { SystemBridge } from '../bridge/system_bridge';
import { errorText, lastLine } from '../bridge/errors';
import { fileName } from '../shared/paths';
import { kindOf } from './kinds';
import type { MediaInfo } from './media_info';
import {
  finiteNumber,
  isObject,
  positiveNumber,
  readStream,
  readTags,
  readText,
  withValues,
} from './probe_reading';

const UNREADABLE = 'FFmpeg non riesce a leggere questo file';
const NO_STREAMS = UNREADABLE + ': nessuna traccia audio o video riconosciuta';

/** Size and the prober's view of one file. Never fails: problems come back in `error`. */
export async function probeFile(bridge: SystemBridge, path: string): Promise<MediaInfo> {
  const kindByExtension = kindOf(path);
  let size = 0;
  try {
    size = Number(await bridge.fileSize(path)) || 0;
  } catch {
    // A size that cannot be read counts as 0.
  }
  const base: MediaInfo = { path, name: fileName(path), size, kind: kindByExtension, streams: [] };
  if (kindByExtension === 'pdf') return base;

  let output: string;
  try {
    output = await bridge.ffprobe(path);
  } catch (failure) {
    return { ...base, error: UNREADABLE + ': ' + lastLine(errorText(failure).trim()) };
  }

  try {
    const parsed: unknown = JSON.parse(output);
    if (!isObject(parsed)) throw new Error('not an object');
    const streamList = parsed.streams === undefined ? [] : parsed.streams;
    if (!Array.isArray(streamList)) throw new Error('streams is not a list');
    const streams = streamList.map((stream) => {
      if (!isObject(stream)) throw new Error('stream is not an object');
      return readStream(stream);
    });
    const format = isObject(parsed.format) ? parsed.format : {};

    const main = streams.find((stream) => stream.type === 'video' && !stream.isCover);
    let kind = kindByExtension;
    if (kind === 'video' && !main && streams.some((stream) => stream.type === 'audio')) {
      kind = 'audio';
    }
    return withValues<MediaInfo>({
      ...base,
      kind,
      streams,
      duration: kindByExtension === 'image' ? undefined : positiveNumber(format.duration),
      startTime: kindByExtension === 'image' ? undefined : finiteNumber(format.start_time),
      formatName: readText(format.format_long_name) || readText(format.format_name),
      bitRate: positiveNumber(format.bit_rate),
      width: main?.width,
      height: main?.height,
      tags: readTags(format.tags),
      error: streams.length === 0 ? NO_STREAMS : undefined,
    });
  } catch {
    return { ...base, error: UNREADABLE };
  }
}
