// "Unisci": several files into one, by stream copy through a concat list when asked and possible,
// else through one filter graph.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { RunContext } from '../../queue/job_types';
import { probeFile } from '../../services/probe';
import { extensionOf, folderOf, joinPath } from '../../shared/paths';
import { ffmpegPrefix } from '../convert/conversion_plan';
import { WrittenFiles, removeQuietly } from '../outputs/written_files';
import { AUDIO_ONLY_EXTENSIONS, WEBM_AUDIO_ARGS, WEBM_VIDEO_ARGS, toolAudioArgs } from '../media_jobs/tool_audio_args';
import { uniquePath } from '../naming/output_naming';
import { concatList, fitsConcatList } from './concat_list';
import { mergeGraph } from './merge_graph';

export interface MergeOptions {
  files: string[];
  output: string;
  reencode: boolean;
}

export const TOO_FEW_FILES_TEXT = 'Servono almeno due file da unire';

const FASTSTART_ON_COPY = new Set(['mp4', 'mov', 'm4a']);
const FASTSTART_ON_ENCODE = new Set(['mp4', 'mov']);

function encoderArgs(ext: string, audioOnly: boolean): string[] {
  if (audioOnly) return ['-map', '[a]', ...toolAudioArgs(ext)];
  const maps = ['-map', '[v]', '-map', '[a]'];
  if (ext === 'webm') return [...maps, ...WEBM_VIDEO_ARGS, ...WEBM_AUDIO_ARGS];
  return [
    ...maps,
    '-c:v', 'libx264', '-preset', 'medium', '-crf', '20', '-c:a', 'aac', '-b:a', '192k',
    ...(FASTSTART_ON_ENCODE.has(ext) ? ['-movflags', '+faststart'] : []),
  ];
}

export async function mergeFiles(
  bridge: SystemBridge,
  options: MergeOptions,
  context: RunContext,
): Promise<string[]> {
  const files = options.files ?? [];
  if (files.length < 2) throw new Error(TOO_FEW_FILES_TEXT);
  const infos = await Promise.all(files.map((path) => probeFile(bridge, path)));
  const total = infos.reduce((sum, info) => sum + (info.duration ?? 0), 0);
  const written = new WrittenFiles(bridge);
  return written.guard(async () => {
    const output = written.claim(await uniquePath(options.output, bridge));
    await bridge.mkdirp(folderOf(output));
    const ext = extensionOf(output);
    const audioOnly = AUDIO_ONLY_EXTENSIONS.has(ext);
    const run = (args: string[]) =>
      bridge.ffmpeg([...ffmpegPrefix, ...args, output], {
        duration: total,
        signal: context.signal,
        onProgress: (fraction) => context.onProgress(fraction),
      });

    // A path with a line break cannot be written into the list: such a merge re-encodes.
    if (!options.reencode && files.every(fitsConcatList)) {
      const tmp = await bridge.tempDir('morfanto-');
      try {
        const list = joinPath(tmp, 'list.txt');
        await bridge.writeText(list, concatList(files));
        await run([
          '-f', 'concat', '-safe', '0', '-i', list, '-map', '0', '-c', 'copy',
          ...(FASTSTART_ON_COPY.has(ext) ? ['-movflags', '+faststart'] : []),
        ]);
      } finally {
        await removeQuietly(bridge, tmp);
      }
    } else {
      const inputs = files.flatMap((path) => ['-i', path]);
      await run([...inputs, '-filter_complex', mergeGraph(infos, audioOnly), ...encoderArgs(ext, audioOnly)]);
    }
    return [output];
  });
}
