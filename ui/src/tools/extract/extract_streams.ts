// "Estrai tracce": each chosen stream of a file saved as it is, in the container its codec fits;
// an attachment saved as the file it is.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { RunContext } from '../../queue/job_types';
import type { StreamInfo } from '../../services/media_info';
import { probeFile } from '../../services/probe';
import { folderOf, joinPath } from '../../shared/paths';
import { ffmpegPrefix } from '../convert/conversion_plan';
import { incompleteFileError, sizeOf, sizeProblem } from '../outputs/incomplete_files';
import { WrittenFiles } from '../outputs/written_files';
import { fileStem, uniquePath } from '../naming/output_naming';
import { streamFileName } from './stream_names';
import { extractionArgs } from './stream_targets';

export interface ExtractOptions {
  file: string;
  streamIndexes: number[];
  outputDir: string | null;
}

/**
 * ffmpeg writes an attachment while it opens the input and ignores a failed write (a full disk):
 * the file must hold as many bytes as the probe gave the attachment.
 */
async function checkAttachment(bridge: SystemBridge, output: string, stream: StreamInfo): Promise<void> {
  const size = await sizeOf(bridge, output);
  const problem = sizeProblem(size, stream.extradataSize);
  if (problem) throw await incompleteFileError(bridge, output, problem, size);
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
      const name = streamFileName(fileStem(file), stream);
      const output = written.claim(await uniquePath(joinPath(folder, name), bridge));
      const message = `Traccia ${p + 1} di ${count}`;
      await bridge.ffmpeg([...ffmpegPrefix, ...extractionArgs(file, stream, output)], {
        duration: info.duration,
        signal: context.signal,
        onProgress: (fraction) => context.onProgress((p + fraction) / count, message),
      });
      if (stream.type === 'attachment') await checkAttachment(bridge, output, stream);
      outputs.push(written.finished(output));
    }
    return outputs;
  });
}
