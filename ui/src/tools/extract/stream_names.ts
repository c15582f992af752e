// The name each extracted stream is saved under. Language tags and attachment names come from the
// file, so they are made into one plain name that stays inside the destination folder and fits
// in one name of the file system.
import type { StreamInfo } from '../../services/media_info';
import { withoutHiddenCharacters } from '../naming/hidden_characters';
import { fitName } from '../naming/name_length';
import { streamTarget, streamWord } from './stream_targets';

/** Separators and control characters become "_"; hidden characters are left out. */
function pathSafe(text: string): string {
  return withoutHiddenCharacters(text).replace(/[/\\\p{Cc}]/gu, '_');
}

/** The attachment's own file name made safe, or nothing when it has none usable. */
export function attachmentName(stream: StreamInfo): string | null {
  const name = pathSafe(stream.fileName ?? '').trim();
  return name === '' || name === '.' || name === '..' ? null : fitName(name);
}

/**
 * "<stem> - <word> <index>[ <language>].<ext>", the stem cut when the whole is too long; an
 * attachment keeps its own name, or without one "<stem> - allegato <index>".
 */
export function streamFileName(stem: string, stream: StreamInfo): string {
  const label = ` - ${streamWord(stream)} ${stream.index}`;
  if (stream.type === 'attachment') return attachmentName(stream) ?? fitName(stem + label, label);
  const language = stream.language && stream.language !== 'und' ? ` ${pathSafe(stream.language)}` : '';
  const ending = `${label}${language}.${streamTarget(stream).extension}`;
  return fitName(stem + ending, ending);
}
