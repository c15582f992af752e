// File kinds by extension: they choose default presets, what drop zones take and row icons.
import { extensionOf } from '../shared/paths';

export type MediaKind = 'video' | 'audio' | 'image' | 'subtitle' | 'pdf' | 'other';

const KIND_EXTENSIONS: Record<Exclude<MediaKind, 'other'>, string> = {
  video:
    'mp4 m4v mov mkv webm avi wmv flv mpg mpeg ts mts m2ts 3gp ogv vob mxf asf dv f4v rm rmvb divx hevc h264 y4m',
  audio:
    'mp3 m4a m4r aac flac wav aiff aif ogg oga opus wma ac3 eac3 dts amr ape alac caf mka wv mp2 au',
  image: 'jpg jpeg png webp avif tif tiff gif bmp heic heif svg jxl ico jp2 psd',
  subtitle: 'srt ass ssa vtt sub',
  pdf: 'pdf',
};

const KIND_OF_EXTENSION = new Map<string, MediaKind>();
for (const [kind, list] of Object.entries(KIND_EXTENSIONS)) {
  for (const extension of list.split(' ')) KIND_OF_EXTENSION.set(extension, kind as MediaKind);
}

export function kindOf(path: string): MediaKind {
  return KIND_OF_EXTENSION.get(extensionOf(path)) ?? 'other';
}
