// Small JPEG pictures of a file: the queue's thumbnails and the editor's frames.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { MediaInfo } from '../../services/media_info';
import { fixed3, shortest } from './ffmpeg_numbers';

function frameArgs(path: string, seconds: number, width: number): string[] {
  return [
    '-hide_banner', '-nostdin', '-v', 'error', '-ss', fixed3(seconds), '-i', path,
    '-frames:v', '1', '-vf', `scale=${shortest(width)}:-2`, '-f', 'image2', '-c:v', 'mjpeg', 'pipe:1',
  ];
}

/** A video's frame at a third of its length (at most 1 s in); anything else through the core. */
export function makeThumbnail(bridge: SystemBridge, info: MediaInfo, width = 640): Promise<Uint8Array> {
  if (info.kind === 'video') {
    const duration = info.duration ?? 0;
    return bridge.ffmpegBytes(frameArgs(info.path, Math.min(1, duration / 3), width));
  }
  return bridge.imageThumb(info.path, width);
}

export function extractFrame(
  bridge: SystemBridge,
  path: string,
  seconds: number,
  width = 960,
): Promise<Uint8Array> {
  return bridge.ffmpegBytes(frameArgs(path, Math.max(0, seconds), width));
}
