// One file's audio analysis: probe, averaged spectrum, verdict, levels and loudness, spectrogram.
import type { SystemBridge } from '../../bridge/system_bridge';
import { probeFile } from '../../services/probe';
import { drawSpectrogram, type SpectrogramOptions } from './draw_spectrogram';
import { findCutoff } from './find_cutoff';
import { judgeQuality, type VerdictLevel } from './judge_quality';
import { isLosslessCodec } from './lossless';
import { readLevels, type Levels } from './summary_numbers';

export interface AudioAnalysis extends Levels {
  file: string;
  name: string;
  codec: string;
  lossless: boolean;
  sampleRate: number;
  channels: number;
  bitRate?: number;
  bitDepth?: number;
  duration: number;
  size: number;
  cutoffHz: number;
  verdict: VerdictLevel;
  verdictText: string;
  estimate: string;
  /** Data URL of the spectrogram PNG. */
  spectrogram: string;
  /** Set when the spectrogram leaves part of the recording out. */
  spectrogramNote?: string;
}

export const NO_AUDIO = 'Il file non contiene audio';

/**
 * The arguments of the level run. ffmpeg 5.1 refuses ebur128's framelog=quiet; at "verbose" its
 * per-frame lines stay below the default log level, so only the summaries are printed.
 */
export function levelArgs(path: string, streamIndex: number): string[] {
  return [
    '-hide_banner', '-nostats', '-nostdin', '-i', path, '-map', `0:${streamIndex}`,
    '-af',
    'astats=measure_perchannel=none:measure_overall=Peak_level+RMS_level+Peak_count,' +
      'ebur128=peak=true:framelog=verbose',
    '-f', 'null', '-',
  ];
}

function settled<T>(result: PromiseSettledResult<T>): T {
  if (result.status === 'rejected') throw result.reason;
  return result.value;
}

/** Analyses the first audio stream of the file; fails with the first step's failure. */
export async function analyzeFile(
  bridge: SystemBridge, path: string, options: SpectrogramOptions = {},
): Promise<AudioAnalysis> {
  const info = await probeFile(bridge, path);
  if (info.error) throw new Error(info.error);
  const stream = info.streams.find((candidate) => candidate.type === 'audio');
  if (!stream) throw new Error(NO_AUDIO);
  const rate = stream.sampleRate ?? 44100;

  // The three runs each decode the file on their own: run side by side, they take about the time
  // of the longest. All are waited for (the spectrogram's folder is removed only once its run
  // has ended), and a failure is reported in the order spectrum, levels, spectrogram.
  const [spectrum, levelText, drawn] = await Promise.allSettled([
    bridge.spectrum(path, stream.index),
    bridge.ffmpegText(levelArgs(path, stream.index)),
    drawSpectrogram(bridge, path, stream.index,
      { duration: info.duration ?? 0, sampleRate: rate, channels: stream.channels ?? 0 }, options),
  ]);
  const { cutoff, wall } = findCutoff(settled(spectrum), rate);
  const levels = readLevels(settled(levelText));
  const spectrogram = settled(drawn);
  const verdict = judgeQuality(cutoff, rate, stream.codec, wall);
  const lossless = isLosslessCodec(stream.codec);

  const analysis: AudioAnalysis = {
    file: path,
    name: info.name,
    codec: stream.codec,
    lossless,
    sampleRate: rate,
    channels: stream.channels ?? 0,
    bitRate: stream.bitRate ?? info.bitRate,
    bitDepth: lossless ? stream.bitDepth : undefined,
    duration: info.duration ?? 0,
    size: info.size,
    cutoffHz: cutoff,
    ...levels,
    verdict: verdict.level,
    verdictText: verdict.text,
    estimate: verdict.estimate,
    spectrogram: spectrogram.picture,
    spectrogramNote: spectrogram.note,
  };
  for (const key of Object.keys(analysis) as (keyof AudioAnalysis)[]) {
    if (analysis[key] === undefined) delete analysis[key];
  }
  return analysis;
}
