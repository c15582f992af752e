import type { MediaKind } from './kinds';

export interface StreamInfo {
  index: number;
  type: string;
  codec: string;
  language?: string;
  title?: string;
  width?: number;
  height?: number;
  fps?: number;
  channels?: number;
  sampleRate?: number;
  bitRate?: number;
  bitDepth?: number;
  /** Seconds, as the container gives it for this stream (Matroska gives none). */
  duration?: number;
  /** When the stream begins, in the file's time (a sound may start seconds after the picture). */
  startTime?: number;
  /** An attachment's own file name, as the file gives it. */
  fileName?: string;
  /** Bytes of the stream's extra data: for an attachment, the whole attached file. */
  extradataSize?: number;
  isCover: boolean;
}

export interface MediaInfo {
  path: string;
  name: string;
  size: number;
  kind: MediaKind;
  streams: StreamInfo[];
  duration?: number;
  /** Where the file's time begins (MPEG-TS often at 1.4): seeks and stream times count from it. */
  startTime?: number;
  formatName?: string;
  bitRate?: number;
  width?: number;
  height?: number;
  tags?: Record<string, string>;
  error?: string;
}
