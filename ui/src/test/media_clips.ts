// Clips made at test time with Debian's ffmpeg, and ffprobe's view of what a tool wrote.
import { spawnSync } from 'node:child_process';

export function ffmpeg(args: string[]): void {
  const result = spawnSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', '-nostdin', ...args]);
  if (result.status !== 0) throw new Error(result.stderr.toString());
}

export interface ProbedStream {
  index: number;
  codec_name: string;
  codec_type: string;
  width?: number;
  height?: number;
  channels?: number;
  sample_rate?: string;
  disposition?: Record<string, number>;
}

export interface Probed {
  streams: ProbedStream[];
  format: { duration?: string; format_name: string; tags?: Record<string, string> };
}

export function ffprobe(path: string): Probed {
  const result = spawnSync('ffprobe', ['-v', 'error', '-print_format', 'json', '-show_format', '-show_streams', path]);
  if (result.status !== 0) throw new Error(result.stderr.toString());
  return JSON.parse(result.stdout.toString());
}

export function durationOf(path: string): number {
  return Number(ffprobe(path).format.duration);
}

/** The picture's own length (the container's may be longer by the last sound frame). */
export function videoDurationOf(path: string): number {
  const result = spawnSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'stream=duration', '-of', 'csv=p=0', path]);
  return Number(result.stdout.toString().trim());
}

/** "type:codec" of every stream, in order. */
export function codecsOf(path: string): string[] {
  return ffprobe(path).streams.map((stream) => `${stream.codec_type}:${stream.codec_name}`);
}

/** Tags of the file, keys in lower case (containers differ in their case). */
export function tagsOf(path: string): Record<string, string> {
  const tags = ffprobe(path).format.tags ?? {};
  return Object.fromEntries(Object.entries(tags).map(([key, value]) => [key.toLowerCase(), value]));
}

/** A test picture of `size` at `rate` frames a second for `seconds`, as lavfi input arguments. */
export const picture = (size: string, seconds: number, rate = 30) =>
  ['-f', 'lavfi', '-i', `testsrc2=size=${size}:rate=${rate}:duration=${seconds}`];

/** A sine tone as lavfi input arguments. */
export const tone = (seconds: number, frequency = 440, rate = 44100) =>
  ['-f', 'lavfi', '-i', `sine=frequency=${frequency}:sample_rate=${rate}:duration=${seconds}`];

/** H.264 with a key frame every `keyInterval` frames, for cuts without re-encoding. */
export const h264 = (keyInterval = 15) =>
  ['-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-g', String(keyInterval), '-keyint_min', String(keyInterval), '-sc_threshold', '0'];
