// "Dividi": one file into parts every few seconds, at cut points, or by the tracks of a CUE sheet,
// all into a fresh "<stem> - parti" folder.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { RunContext } from '../../queue/job_types';
import { probeFile } from '../../services/probe';
import type { MediaInfo } from '../../services/media_info';
import { formatSize } from '../../shared/format';
import { ruleProblem, type NumberRule } from '../../shared/number_rule';
import { extensionOf, joinPath } from '../../shared/paths';
import { ffmpegPrefix } from '../convert/conversion_plan';
import { fixed3, shortest } from '../convert/ffmpeg_numbers';
import { WrittenFiles, removeQuietly } from '../outputs/written_files';
import { WEBM_AUDIO_ARGS, WEBM_VIDEO_ARGS, toolAudioArgs } from '../media_jobs/tool_audio_args';
import { fitStem } from '../naming/name_length';
import { fileStem, outputFolder, uniquePath } from '../naming/output_naming';
import { decodeCueBytes, parseCueSheet, type CueSheet } from './cue_sheet';
import { cutPointsWithin } from './cut_points';
import { tagValue, trackFileName } from './track_names';

export type SplitMode = 'duration' | 'times' | 'cue';

export interface SplitOptions {
  mode: SplitMode;
  segmentSeconds?: number | null;
  times?: number[];
  cueFile?: string | null;
  reencode: boolean;
  outputDir: string | null;
}

export const NO_CUE_FILE_TEXT = 'Seleziona un file CUE';
export const NO_TRACKS_TEXT = 'Il file CUE non contiene tracce';
export const NO_CUT_POINTS_TEXT = 'Indica almeno un punto di taglio';

/** A CUE sheet numbers its tracks 01 to 99. */
export const MAX_CUE_TRACKS = 99;

export function tooManyTracksText(count: number): string {
  return `Il file CUE contiene ${count} tracce: un foglio CUE ne può avere al massimo ${MAX_CUE_TRACKS}`;
}

/** "Durata di ogni parte": a part of under a second is no part; past 100 hours none is cut. */
export const PART_SECONDS: NumberRule = { min: 1, max: 360000 };
const DEFAULT_PART_SECONDS = 60;

/**
 * The largest CUE sheet read. A sheet of 99 tracks is a few kilobytes; a larger file is not a
 * sheet, and decoding it would hold the page's thread for long.
 */
export const CUE_SIZE_LIMIT = 4 * 1024 * 1024;

const CUE_COPY_FORMATS = new Set(['mp3', 'flac', 'm4a', 'ogg', 'opus']);

/** The segment muxer reads "%" in its output path as a number pattern: a literal one is "%%". */
function literalForPattern(path: string): string {
  return path.replaceAll('%', '%%');
}

export async function splitFile(
  bridge: SystemBridge,
  file: string,
  options: SplitOptions,
  context: RunContext,
): Promise<string[]> {
  const partSeconds = options.segmentSeconds ?? DEFAULT_PART_SECONDS;
  const refused = options.mode === 'duration' && ruleProblem('"Durata di ogni parte"', partSeconds, PART_SECONDS);
  if (refused) throw new Error(refused);
  const info = await probeFile(bridge, file);
  const duration = info.duration ?? 0;
  const ext = extensionOf(file);
  const written = new WrittenFiles(bridge);
  return written.guard(async () => {
    const folder = written.claimFolder(await outputFolder(file, 'parti', options.outputDir, bridge));
    await bridge.mkdirp(folder);
    if (options.mode === 'cue') {
      return splitByCue(bridge, file, options, context, { folder, duration, ext }, written);
    }
    await splitIntoSegments(bridge, file, info, options, context, { folder, duration, ext }).catch(
      async (failure: unknown) => {
        await removeLastPart(bridge, folder);
        throw failure;
      },
    );
    const names = [...(await bridge.readDir(folder))].sort();
    return names.map((name) => joinPath(folder, name));
  });
}

// The segment muxer finishes each part before it opens the next, so after a failed run only the
// part with the highest number can be incomplete. Names differ only in that number.
async function removeLastPart(bridge: SystemBridge, folder: string): Promise<void> {
  const names = await bridge.readDir(folder).catch(() => []);
  const last = [...names].sort((a, b) => a.length - b.length || (a < b ? -1 : a > b ? 1 : 0)).pop();
  if (last !== undefined) await removeQuietly(bridge, joinPath(folder, last));
}

interface Target {
  folder: string;
  duration: number;
  ext: string;
}

async function readCueSheet(bridge: SystemBridge, cueFile: string): Promise<CueSheet> {
  const size = await bridge.fileSize(cueFile);
  if (size > CUE_SIZE_LIMIT) {
    throw new Error(
      `${cueFile}: il file è troppo grande per un file CUE (${formatSize(size)}, al massimo ${formatSize(CUE_SIZE_LIMIT)})`,
    );
  }
  return parseCueSheet(decodeCueBytes(await bridge.readBytes(cueFile)));
}

async function splitByCue(
  bridge: SystemBridge,
  file: string,
  options: SplitOptions,
  context: RunContext,
  { folder, duration, ext }: Target,
  written: WrittenFiles,
): Promise<string[]> {
  if (!options.cueFile) throw new Error(NO_CUE_FILE_TEXT);
  const sheet = await readCueSheet(bridge, options.cueFile);
  const tracks = sheet.tracks;
  if (tracks.length === 0) throw new Error(NO_TRACKS_TEXT);
  if (tracks.length > MAX_CUE_TRACKS) throw new Error(tooManyTracksText(tracks.length));
  const format = CUE_COPY_FORMATS.has(ext) && !options.reencode ? ext : 'flac';
  // A FLAC stream copied out of a longer file keeps that file's length in its STREAMINFO header;
  // the FLAC encoder is lossless, so FLAC tracks are always encoded afresh.
  const copy = format === ext && !options.reencode && format !== 'flac';
  const codec = copy ? ['-c:a', 'copy'] : toolAudioArgs(format);
  const outputs: string[] = [];
  for (let k = 0; k < tracks.length; k++) {
    const track = tracks[k];
    const start = track.start;
    const end = k + 1 < tracks.length ? tracks[k + 1].start : duration;
    // Two tracks of a sheet may carry the same number and title: each gets its own file.
    const name = trackFileName(track.number, track.title, format);
    const output = written.claim(await uniquePath(joinPath(folder, name), bridge));
    const title = tagValue(track.title);
    const performer = tagValue(track.performer) || tagValue(sheet.performer);
    const album = tagValue(sheet.album);
    const tags = [
      '-metadata', `track=${track.number}/${tracks.length}`,
      ...(title ? ['-metadata', `title=${title}`] : []),
      ...(performer ? ['-metadata', `artist=${performer}`] : []),
      ...(album ? ['-metadata', `album=${album}`] : []),
    ];
    const length = Math.max(0.001, end - start);
    const whole = duration === 0 ? 1 : duration;
    const message = `Traccia ${k + 1} di ${tracks.length}`;
    await bridge.ffmpeg(
      [
        ...ffmpegPrefix, '-ss', fixed3(start), ...(end > start ? ['-to', fixed3(end)] : []),
        '-i', file, '-map', '0:a:0', '-vn', ...codec, ...tags, output,
      ],
      {
        duration: length,
        signal: context.signal,
        onProgress: (fraction) => context.onProgress((start + fraction * length) / whole, message),
      },
    );
    outputs.push(written.finished(output));
  }
  return outputs;
}

async function splitIntoSegments(
  bridge: SystemBridge,
  file: string,
  info: MediaInfo,
  options: SplitOptions,
  context: RunContext,
  { folder, duration, ext }: Target,
): Promise<void> {
  const stem = fitStem(fileStem(file), `_000.${ext}`);
  const pattern = joinPath(literalForPattern(folder), `${literalForPattern(stem)}_%03d.${ext}`);
  const length = Math.max(PART_SECONDS.min, options.segmentSeconds || DEFAULT_PART_SECONDS);
  const times = options.times ?? [];
  let segmentOption: string[];
  let keyFrames: string;
  if (options.mode === 'times') {
    const inside = cutPointsWithin(times, duration);
    if (inside.length === 0) throw new Error(NO_CUT_POINTS_TEXT);
    segmentOption = ['-segment_times', inside.map(fixed3).join(',')];
    keyFrames = times.map(fixed3).join(',');
  } else {
    segmentOption = ['-segment_time', shortest(length)];
    keyFrames = `expr:gte(t,n_forced*${shortest(length)})`;
  }
  let codec: string[];
  if (!options.reencode) codec = ['-c', 'copy'];
  else if (info.kind === 'audio') codec = toolAudioArgs(ext);
  else if (ext === 'webm') codec = [...WEBM_VIDEO_ARGS, '-force_key_frames', keyFrames, ...WEBM_AUDIO_ARGS];
  else {
    codec = [
      '-c:v', 'libx264', '-crf', '20', '-preset', 'medium', '-force_key_frames', keyFrames,
      '-c:a', 'aac', '-b:a', '192k',
    ];
  }
  await bridge.ffmpeg(
    [
      ...ffmpegPrefix, '-i', file, '-map', '0:v:0?', '-map', '0:a?', ...codec, '-f', 'segment',
      ...segmentOption, ...(info.kind === 'video' ? ['-segment_time_delta', '0.05'] : []),
      '-reset_timestamps', '1', pattern,
    ],
    { duration, signal: context.signal, onProgress: (fraction) => context.onProgress(fraction) },
  );
}
