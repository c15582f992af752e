import type { FileFilter } from '../../bridge/core_types';
import { kindOf } from '../../services/kinds';

export const AUDIO_AND_VIDEO_FILTER: FileFilter = {
  name: 'Audio e video',
  extensions: 'mp4 mov mkv webm avi wmv mpg ts m4v flv 3gp mp3 m4a wav flac aac ogg opus aiff wma'.split(' '),
};

export const IMAGE_FILTER: FileFilter = {
  name: 'Immagini',
  extensions: 'jpg jpeg png webp avif tif tiff gif bmp heic'.split(' '),
};

export function isAudioOrVideo(path: string): boolean {
  const kind = kindOf(path);
  return kind === 'video' || kind === 'audio';
}

export function isImage(path: string): boolean {
  return kindOf(path) === 'image';
}
