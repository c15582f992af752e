import type { EncoderCaps } from './encoders';

/** The ffmpeg runs of one conversion and what they make. */
export interface ConversionPlan {
  /** Argument lists after the program name, one per run, in order. */
  steps: string[][];
  /** What the finished job reports. */
  outputs: string[];
  /** Folders to create (with their parents) before the first step. */
  mkdirs: string[];
  /** Output seconds each step is expected to reach; 0 when unknown. */
  duration: number;
}

/** What the conversion engine has decided before the plan is made. */
export interface PlanRequest {
  input: string;
  output: string;
  /** The output folder of "frames" and "hls". */
  outDir?: string;
  baseName: string;
  tmpDir: string;
  nullDevice: string;
  caps: EncoderCaps;
}
