// The one filter graph of a re-encoding merge: every file scaled and padded to one frame size
// and resampled to one sound format, with black or silent fillers where a file lacks either, then
// joined in order.
import type { MediaInfo } from '../../services/media_info';
import { fixed3 } from '../convert/ffmpeg_numbers';

export interface FrameSize {
  width: number;
  height: number;
}

/** The first file with a picture size gives the frame (1920×1080 when none has), made even. */
export function mergeFrameSize(infos: readonly MediaInfo[]): FrameSize {
  const sized = infos.find((info) => info.width && info.height);
  const width = sized?.width ?? 1920;
  const height = sized?.height ?? 1080;
  return { width: width - (width % 2), height: height - (height % 2) };
}

function hasVideo(info: MediaInfo): boolean {
  return info.streams.some((stream) => stream.type === 'video' && !stream.isCover);
}

function hasAudio(info: MediaInfo): boolean {
  return info.streams.some((stream) => stream.type === 'audio');
}

export function mergeGraph(infos: readonly MediaInfo[], audioOnly: boolean): string {
  const { width: w, height: h } = mergeFrameSize(infos);
  const parts: string[] = [];
  const labels: string[] = [];
  infos.forEach((info, i) => {
    const filler = fixed3(info.duration ?? 1);
    if (!audioOnly) {
      parts.push(
        hasVideo(info)
          ? `[${i}:v:0]scale=${w}:${h}:force_original_aspect_ratio=decrease,pad=${w}:${h}:(ow-iw)/2:(oh-ih)/2,setsar=1,fps=30,format=yuv420p[v${i}]`
          : `color=c=black:s=${w}x${h}:r=30:d=${filler},format=yuv420p[v${i}]`,
      );
      labels.push(`[v${i}]`);
    }
    parts.push(
      hasAudio(info)
        ? `[${i}:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo[a${i}]`
        : `anullsrc=channel_layout=stereo:sample_rate=48000,atrim=0:${filler},aformat=sample_fmts=fltp[a${i}]`,
    );
    labels.push(`[a${i}]`);
  });
  const outputs = audioOnly ? '[a]' : '[v][a]';
  parts.push(`${labels.join('')}concat=n=${infos.length}:v=${audioOnly ? 0 : 1}:a=1${outputs}`);
  return parts.join(';');
}
