// Where each kind of stream is saved without re-encoding: the container that takes its codec as
// it is, and the few arguments it needs.
import type { StreamInfo } from '../../services/media_info';

export interface StreamTarget {
  extension: string;
  codecArgs: string[];
}

const COPY = ['-c', 'copy'];

const NAMED_AUDIO = new Set(['mp3', 'opus', 'flac', 'ac3', 'eac3', 'dts', 'mp2']);

function audioTarget(codec: string): StreamTarget {
  if (codec.startsWith('pcm_')) return { extension: 'wav', codecArgs: COPY };
  if (codec === 'aac' || codec === 'alac') return { extension: 'm4a', codecArgs: COPY };
  if (NAMED_AUDIO.has(codec)) return { extension: codec, codecArgs: COPY };
  if (codec === 'vorbis') return { extension: 'ogg', codecArgs: COPY };
  if (codec === 'wmav2') return { extension: 'wma', codecArgs: COPY };
  return { extension: 'mka', codecArgs: COPY };
}

function subtitleTarget(codec: string): StreamTarget {
  switch (codec) {
    case 'subrip':
      return { extension: 'srt', codecArgs: COPY };
    case 'ass':
    case 'ssa':
      return { extension: 'ass', codecArgs: COPY };
    case 'webvtt':
      return { extension: 'vtt', codecArgs: COPY };
    case 'mov_text':
    case 'text':
      return { extension: 'srt', codecArgs: ['-c:s', 'srt'] };
    case 'hdmv_pgs_subtitle':
      return { extension: 'sup', codecArgs: COPY };
    default:
      return { extension: 'mks', codecArgs: COPY };
  }
}

function pictureTarget(codec: string): StreamTarget {
  switch (codec) {
    case 'h264':
    case 'av1':
    case 'mpeg4':
      return { extension: 'mp4', codecArgs: COPY };
    case 'hevc':
      // Players on Apple systems want HEVC in MP4 tagged hvc1.
      return { extension: 'mp4', codecArgs: [...COPY, '-tag:v', 'hvc1'] };
    case 'vp8':
    case 'vp9':
      return { extension: 'webm', codecArgs: COPY };
    case 'prores':
      return { extension: 'mov', codecArgs: COPY };
    default:
      // Also a moving picture in MJPEG or PNG: an image file holds one frame only.
      return { extension: 'mkv', codecArgs: COPY };
  }
}

export function streamTarget(stream: StreamInfo): StreamTarget {
  if (stream.type === 'audio') return audioTarget(stream.codec);
  if (stream.type === 'subtitle') return subtitleTarget(stream.codec);
  if (stream.isCover) return { extension: stream.codec === 'png' ? 'png' : 'jpg', codecArgs: COPY };
  return pictureTarget(stream.codec);
}

/** The word that names the stream in its file name. */
export function streamWord(stream: StreamInfo): string {
  if (stream.type === 'audio') return 'audio';
  if (stream.type === 'subtitle') return 'sottotitoli';
  if (stream.type === 'attachment') return 'allegato';
  if (stream.isCover) return 'copertina';
  return 'video';
}

/**
 * The ffmpeg arguments, after the common prefix, that save `stream` of `file` as `output`. An
 * attachment is not a stream of packets: ffmpeg writes it out as the file it is while opening the
 * input, and the run itself maps it to no output.
 */
export function extractionArgs(file: string, stream: StreamInfo, output: string): string[] {
  const map = ['-map', `0:${stream.index}`];
  if (stream.type === 'attachment') {
    return [`-dump_attachment:${stream.index}`, output, '-i', file, ...map, ...COPY, '-f', 'null', '-'];
  }
  return ['-i', file, ...map, ...streamTarget(stream).codecArgs, ...(stream.isCover ? ['-frames:v', '1'] : []), output];
}
