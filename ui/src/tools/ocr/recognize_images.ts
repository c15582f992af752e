// One recognition job for a list of images: the text of each image into "<stem>.txt" beside it
// or in the chosen folder. A recognition under way is not interrupted; a cancellation stops the
// job before the next image, and the texts already written stay.
import { CancelError, errorText } from '../../bridge/errors';
import type { SystemBridge } from '../../bridge/system_bridge';
import type { RunContext } from '../../queue/job_types';
import { fileName, folderOf, joinPath } from '../../shared/paths';
import { fitName } from '../naming/name_length';
import { fileStem } from '../naming/output_naming';
import { withJobFiles } from '../outputs/job_files';

export interface RecognizeOptions {
  files: string[];
  /** "ita", "eng"; none means both. */
  languages: string[];
  outputDir: string | null;
}

const DEFAULT_LANGUAGES = ['ita', 'eng'];

/**
 * A recognition's failure as the job shows it: a job reads many images, so the shown (last) line
 * names the image when the tool's text does not (a tool that could not start, or crashed).
 */
function namingImage(image: string, failure: unknown): Error {
  const text = errorText(failure).trimEnd();
  if (text.includes(image)) return failure instanceof Error ? failure : new Error(text);
  const lines = text.split('\n');
  lines[lines.length - 1] = `${fileName(image)}: ${lines[lines.length - 1]}`;
  return new Error(lines.join('\n'));
}

export function recognizeImages(
  bridge: SystemBridge,
  options: RecognizeOptions,
  context: RunContext,
): Promise<string[]> {
  const languages = options.languages.length > 0 ? options.languages : DEFAULT_LANGUAGES;
  const count = options.files.length;
  return withJobFiles(bridge, async (files) => {
    const written: string[] = [];
    for (let at = 0; at < count; at++) {
      if (context.signal.aborted) throw new CancelError();
      context.onProgress(at / count, `Immagine ${at + 1} di ${count}`);
      const image = options.files[at];
      const text = await bridge.ocr(image, languages).catch((failure: unknown) => {
        throw namingImage(image, failure);
      });
      const destination = options.outputDir || folderOf(image);
      await bridge.mkdirp(destination);
      const output = await files.claim(joinPath(destination, fitName(`${fileStem(image)}.txt`)));
      await bridge.writeText(output, text);
      files.finished(output);
      written.push(output);
    }
    return written;
  });
}
