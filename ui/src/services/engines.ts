// The work engines that the service layer hands jobs to. Each entry is replaced by its real
// engine as that is built; until then it fails with a text the job or view shows.
import type { RunContext } from '../queue/job_types';
import type { Capabilities } from './capabilities';
import type { MediaInfo } from './media_info';
import type { ConversionPreset, PresetKind } from './presets/conversion_preset';
import type { ConversionSettings } from './presets/conversion_settings';

export type ToolOptions = Record<string, unknown>;

/** One preset's outcome in the LUT tool: the ".cube" written and its report, or the failure. */
export interface LutResult {
  file: string;
  name: string;
  output?: string;
  applied: string[];
  ignored: string[];
  notes: string[];
  error?: string;
}

export interface Engines {
  convertFile(
    path: string,
    settings: ConversionSettings,
    preset: ConversionPreset,
    caps: Capabilities,
    context: RunContext,
  ): Promise<string[]>;
  /** Why a trim leaves nothing of a file to convert, where ffmpeg has to be asked; else null. */
  trimProblem(
    info: MediaInfo,
    trim: Pick<ConversionSettings, 'trimStart' | 'trimEnd' | 'audioTrack'>,
    kind: PresetKind,
    signal: AbortSignal,
  ): Promise<string | null>;
  makeThumbnail(info: MediaInfo, width: number): Promise<Uint8Array>;
  extractFrame(path: string, seconds: number, width: number): Promise<Uint8Array>;
  outputFolder(source: string, label: string, outputDir: string | null): Promise<string>;
  merge(options: ToolOptions, context: RunContext): Promise<string[]>;
  split(file: string, options: ToolOptions, context: RunContext): Promise<string[]>;
  extract(options: ToolOptions, context: RunContext): Promise<string[]>;
  slideshow(options: ToolOptions, context: RunContext): Promise<string[]>;
  transcribe(options: ToolOptions, context: RunContext): Promise<string[]>;
  ocr(options: ToolOptions, context: RunContext): Promise<string[]>;
  tts(options: ToolOptions, context: RunContext): Promise<string[]>;
  analyze(path: string): Promise<unknown>;
  lutFromPresets(files: string[], size: number, outputDir: string | null): Promise<LutResult[]>;
  haldIdentity(path: string): Promise<string>;
  lutFromHald(haldPath: string, size: number, output: string): Promise<string>;
  lutPreview(image: string, cube: string): Promise<{ before: string; after: string }>;
}

function notYet(what: string): () => Promise<never> {
  return () => Promise.reject(new Error(`${what} non è ancora disponibile in questa versione`));
}

export const pendingEngines: Engines = {
  convertFile: notYet('La conversione'),
  trimProblem: () => Promise.resolve(null),
  makeThumbnail: notYet("L'anteprima"),
  extractFrame: notYet("L'estrazione del fotogramma"),
  outputFolder: notYet('La scelta della cartella di uscita'),
  merge: notYet("L'unione"),
  split: notYet('La divisione'),
  extract: notYet("L'estrazione delle tracce"),
  slideshow: notYet('Lo slideshow'),
  transcribe: notYet('La trascrizione'),
  ocr: notYet('Il riconoscimento del testo'),
  tts: notYet('La sintesi vocale'),
  analyze: notYet("L'analisi audio"),
  lutFromPresets: notYet('La conversione dei preset in LUT'),
  haldIdentity: notYet("L'immagine HALD"),
  lutFromHald: notYet('La lettura della HALD'),
  lutPreview: notYet("L'anteprima della LUT"),
};
