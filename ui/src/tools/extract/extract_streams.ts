// "Estrai tracce": each chosen stream of a file saved as it is, in the container its codec fits.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { RunContext } from '../../queue/job_types';
import { probeFile } from '../../services/probe';
import { folderOf, joinPath } from '../../shared/paths';
import { ffmpegPrefix } from '../convert/conversion_plan';
import { WrittenFiles } from '../outputs/written_files';
import { fileStem, uniquePath } from '../naming/output_naming';
import { streamTarget, streamWord } from './stream_targets';

export interface ExtractOptions {
  file: string;
  streamIndexes: number[];
  outputDir: string | null;
}

// The language tag comes from the file: it must not be able to name another folder.
function pathSafe(tag: string): string {
  // eslint-disable-next-line no-control-regex -- control characters are what is replaced
  return tag.replace(/[/\\\u0000-\u001f]/g, '_');
}

export async function extractStreams(
  bridge: SystemBridge,
  options: ExtractOptions,
  context: RunContext,
): Promise<string[]> {
  const { file, streamIndexes } = options;
  const info = await probeFile(bridge, file);
  const folder = options.outputDir || folderOf(file);
  await bridge.mkdirp(folder);
  const written = new WrittenFiles(bridge);
  return written.guard(async () => {
    const outputs: string[] = [];
    const count = streamIndexes.length;
    for (let p = 0; p < count; p++) {
      const index = streamIndexes[p];
      const stream = info.streams.find((candidate) => candidate.index === index);
      if (!stream) continue;
      const { extension, codecArgs } = streamTarget(stream);
      const language = stream.language && stream.language !== 'und' ? ` ${pathSafe(stream.language)}` : '';
      const name = `${fileStem(file)} - ${streamWord(stream)} ${index}${language}.${extension}`;
      const output = written.claim(await uniquePath(joinPath(folder, name), bridge));
      const message = `Traccia ${p + 1} di ${count}`;
      await bridge.ffmpeg(
        [
          ...ffmpegPrefix, '-i', file, '-map', `0:${index}`, ...codecArgs,
          ...(stream.isCover ? ['-frames:v', '1'] : []), output,
        ],
        {
          duration: info.duration,
          signal: context.signal,
          onProgress: (fraction) => context.onProgress((p + fraction) / count, message),
        },
      );
      outputs.push(output);
    }
    return outputs;
  });
}
