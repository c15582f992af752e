// How long a stream really lasts, from its packets read to the end without decoding. The prober's
// duration can be an estimate: for a VBR MP3 without a Xing header it comes from the bit rate of
// the first frames (8.4 s for 30 s, 24 min for 2 h).
import type { SystemBridge } from '../../bridge/system_bridge';

/** A stream copy into the null muxer; its progress reports the time of the last packet. */
function streamEndArgs(path: string, streamIndex: number): string[] {
  return ['-hide_banner', '-nostdin', '-v', 'error', '-progress', 'pipe:1', '-nostats',
    '-i', path, '-map', `0:${streamIndex}`, '-c', 'copy', '-f', 'null', '-'];
}

/** Seconds of the last progress report in the text; 0 without one. */
function readStreamEnd(progress: string): number {
  const reports = [...progress.matchAll(/^out_time_us=(\d+)\r?$/gm)];
  const last = reports.at(-1);
  return last ? Number(last[1]) / 1e6 : 0;
}

/**
 * Seconds from the stream's start to its last packet (the start of that packet or its end,
 * depending on the container); 0 when the copy fails or reports nothing.
 */
export async function measureStreamEnd(bridge: SystemBridge, path: string, streamIndex: number): Promise<number> {
  try {
    return readStreamEnd(await bridge.ffmpegText(streamEndArgs(path, streamIndex)));
  } catch {
    // The drawing runs read the same file and report its failure themselves.
    return 0;
  }
}
