// How the extract view names a stream next to its check box.
import type { StreamInfo } from '../../services/media_info';

const TYPE_NAMES: Record<string, string> = {
  video: 'Video',
  audio: 'Audio',
  subtitle: 'Sottotitoli',
  attachment: 'Allegato',
};

export function streamTypeName(stream: StreamInfo): string {
  if (stream.isCover) return 'Copertina';
  return TYPE_NAMES[stream.type] ?? 'Allegato';
}

/** The text after the bold type: codec, language, title, size, channels and rate. */
export function streamDetails(stream: StreamInfo): string {
  let text = ` ${stream.codec}`;
  if (stream.language && stream.language !== 'und') text += ` · ${stream.language}`;
  if (stream.title) text += ` · ${stream.title}`;
  if (stream.width) text += ` · ${stream.width}×${stream.height}`;
  if (stream.channels) text += ` · ${stream.channels} canali`;
  if (stream.sampleRate) text += ` · ${stream.sampleRate / 1000} kHz`;
  return text;
}
