// One transcription job: the core's transcribe (model, audio, whisper-cli), then one file per
// chosen format beside the source or in the chosen folder.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { RunContext } from '../../queue/job_types';
import { folderOf, joinPath } from '../../shared/paths';
import { fitName } from '../naming/name_length';
import { fileStem } from '../naming/output_naming';
import { withJobFiles } from '../outputs/job_files';
import { transcriptText } from './subtitles';
import { languageCode } from './transcription_choices';

export interface TranscribeOptions {
  file: string;
  model: string;
  /** A key of the language table. */
  language: string;
  /** "srt", "vtt", "txt", in the order they are written. */
  formats: string[];
  outputDir: string | null;
}

export async function transcribeFile(
  bridge: SystemBridge,
  options: TranscribeOptions,
  context: RunContext,
): Promise<string[]> {
  context.onProgress(0, 'Preparo il modello…');
  const segments = await bridge.transcribe(
    options.file,
    options.model,
    languageCode(options.language),
    // The job reaches 1 only when its files are written.
    (fraction, message) => context.onProgress(Math.min(fraction, 0.99), message),
    context.signal,
  );
  const destination = options.outputDir || folderOf(options.file);
  await bridge.mkdirp(destination);
  const stem = fileStem(options.file);
  return withJobFiles(bridge, async (files) => {
    const written: string[] = [];
    for (const format of options.formats) {
      const output = await files.claim(joinPath(destination, fitName(`${stem}.${format}`)));
      await bridge.writeText(output, transcriptText(format, segments));
      files.finished(output);
      written.push(output);
    }
    return written;
  });
}
