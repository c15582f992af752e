// The name each extracted stream is saved under. Language tags and attachment names come from the
// file, so they are made into one plain name that stays inside the destination folder.
import type { StreamInfo } from '../../services/media_info';
import { streamTarget, streamWord } from './stream_targets';

/** Separators and control characters become "_". */
function pathSafe(text: string): string {
  return text.replace(/[/\\\p{Cc}]/gu, '_');
}

/** The attachment's own file name made safe, or nothing when it has none usable. */
export function attachmentName(stream: StreamInfo): string | null {
  const name = pathSafe(stream.fileName ?? '').trim();
  return name === '' || name === '.' || name === '..' ? null : name;
}

/**
 * "<stem> - <word> <index>[ <language>].<ext>"; an attachment keeps its own name, or without one
 * "<stem> - allegato <index>".
 */
export function streamFileName(stem: string, stream: StreamInfo): string {
  if (stream.type === 'attachment') return attachmentName(stream) ?? `${stem} - ${streamWord(stream)} ${stream.index}`;
  const language = stream.language && stream.language !== 'und' ? ` ${pathSafe(stream.language)}` : '';
  return `${stem} - ${streamWord(stream)} ${stream.index}${language}.${streamTarget(stream).extension}`;
}
