// One speech job: the core speaks the text into an AIFF file in a temporary folder, and ffmpeg
// encodes it into the chosen format at the chosen path (made unique).
import type { SystemBridge } from '../../bridge/system_bridge';
import type { RunContext } from '../../queue/job_types';
import { folderOf, joinPath } from '../../shared/paths';
import { withJobFiles } from '../outputs/job_files';
import { speechAudioArgs } from './speech_formats';

export interface SpeakOptions {
  text: string;
  /** A voice id; absent for the system's default voice. */
  voice?: string;
  /** 0.5 to 2; 1 when absent. */
  rate?: number;
  /** "mp3", "m4a" or "wav". */
  format: string;
  output: string;
}

export const BLANK_TEXT = 'Scrivi il testo da leggere';

async function removeQuietly(bridge: SystemBridge, path: string): Promise<void> {
  try {
    await bridge.remove(path);
  } catch {
    // Clean-up never replaces the job's own outcome.
  }
}

export async function speakText(
  bridge: SystemBridge,
  options: SpeakOptions,
  context: RunContext,
): Promise<string[]> {
  if (options.text.trim() === '') throw new Error(BLANK_TEXT);
  const folder = await bridge.tempDir('morfanto-tts-');
  try {
    context.onProgress(0.1, 'Sintesi vocale…');
    const speech = joinPath(folder, 'voce.aiff');
    await bridge.tts(options.text, options.voice, options.rate ?? 1, speech, context.signal);
    context.onProgress(0.7, 'Codifica…');
    return await withJobFiles(bridge, async (files) => {
      const output = await files.claim(options.output);
      await bridge.mkdirp(folderOf(output));
      await bridge.ffmpeg(
        ['-hide_banner', '-y', '-nostdin', '-i', speech, ...speechAudioArgs(options.format), output],
        { signal: context.signal },
      );
      return [output];
    });
  } finally {
    await removeQuietly(bridge, folder);
  }
}
