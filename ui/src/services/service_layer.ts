import type { FileFilter, Voice } from '../bridge/core_types';
import { errorText } from '../bridge/errors';
import type { SystemBridge } from '../bridge/system_bridge';
import type { OpenDialogOptions, SaveDialogOptions } from '../bridge/transport_api';
import type { JobQueue } from '../queue/job_queue';
import type { JobListener } from '../queue/job_types';
import { bytesToDataUrl } from '../shared/base64';
import type { ConversionPreset } from './presets/conversion_preset';
import type { ConversionSettings } from './presets/conversion_settings';
import type { AppSettings } from './app_settings';
import type { Capabilities } from './capabilities';
import { SETTINGS_FILE, USER_PRESETS_FILE, type DataFiles } from './data_files';
import type { Engines, ToolOptions } from './engines';
import type { MediaInfo } from './media_info';
import { probeFile } from './probe';

export interface Dialogs {
  openDialog(options: OpenDialogOptions): Promise<string | string[] | null>;
  saveDialog(options: SaveDialogOptions): Promise<string | null>;
}

export interface ServiceDeps {
  bridge: () => SystemBridge;
  dialogs: () => Dialogs;
  queue: JobQueue;
  caps: () => Promise<Capabilities>;
  engines: Engines;
  dataFiles: DataFiles;
}

export type ServiceLayer = ReturnType<typeof createServiceLayer>;

/** Everything the views ask for that is not pure display. */
export function createServiceLayer(deps: ServiceDeps) {
  const { bridge, dialogs, queue, engines, dataFiles } = deps;

  function enqueue(jobId: string, run: Parameters<JobQueue['add']>[0]['run']): Promise<void> {
    queue.add({ id: jobId, run });
    return Promise.resolve();
  }

  return {
    caps: deps.caps,
    probe: (paths: string[]): Promise<MediaInfo[]> =>
      Promise.all(paths.map((path) => probeFile(bridge(), path))),

    async thumb(path: string): Promise<string | null> {
      try {
        const info = await probeFile(bridge(), path);
        return bytesToDataUrl(await engines.makeThumbnail(info, 640), 'image/jpeg');
      } catch {
        return null;
      }
    },
    async frame(path: string, seconds: number, width: number): Promise<string | null> {
      try {
        return bytesToDataUrl(await engines.extractFrame(path, seconds, width), 'image/jpeg');
      } catch {
        return null;
      }
    },

    async openFiles(multiple = true, filters: FileFilter[] = []): Promise<string[]> {
      const chosen = await dialogs().openDialog({ multiple, directory: false, filters });
      if (chosen === null || chosen === undefined) return [];
      return Array.isArray(chosen) ? chosen : [chosen];
    },
    async pickFolder(): Promise<string | null> {
      const chosen = await dialogs().openDialog({ directory: true, multiple: false });
      if (Array.isArray(chosen)) return chosen[0] ?? null;
      return chosen ?? null;
    },
    async saveAs(defaultPath: string, filters: FileFilter[] = []): Promise<string | null> {
      return (await dialogs().saveDialog({ defaultPath, filters })) ?? null;
    },

    async convert(
      jobId: string,
      path: string,
      settings: ConversionSettings,
      preset: ConversionPreset,
    ): Promise<void> {
      // No conversion is queued before the capabilities are known.
      let caps: Capabilities;
      try {
        caps = await deps.caps();
      } catch (failure) {
        throw new Error('Impossibile rilevare le funzioni di FFmpeg: ' + errorText(failure));
      }
      await enqueue(jobId, (context) =>
        engines.convertFile(path, settings, preset, caps, context),
      );
    },
    trimProblem: (...args: Parameters<Engines['trimProblem']>) => engines.trimProblem(...args),
    merge: (jobId: string, options: ToolOptions) =>
      enqueue(jobId, (context) => engines.merge(options, context)),
    extract: (jobId: string, options: ToolOptions) =>
      enqueue(jobId, (context) => engines.extract(options, context)),
    slideshow: (jobId: string, options: ToolOptions) =>
      enqueue(jobId, (context) => engines.slideshow(options, context)),
    split: (jobId: string, file: string, options: ToolOptions) =>
      enqueue(jobId, (context) => engines.split(file, options, context)),
    transcribe: (jobId: string, options: ToolOptions) =>
      enqueue(jobId, (context) => engines.transcribe(options, context)),
    ocr: (jobId: string, options: ToolOptions) =>
      enqueue(jobId, (context) => engines.ocr(options, context)),
    tts: (jobId: string, options: ToolOptions) =>
      enqueue(jobId, (context) => engines.tts(options, context)),

    cancel: (jobId: string) => queue.cancel(jobId),
    cancelAll: () => queue.cancelAll(),
    setConcurrency: (count: number) => queue.setConcurrency(count),
    onJob: (listener: JobListener): (() => void) => queue.onJob(listener),

    analyze: (path: string) => engines.analyze(path),
    lutFromPresets: (files: string[], size: number, outputDir: string | null) =>
      engines.lutFromPresets(files, size, outputDir),
    haldIdentity: (path: string) => engines.haldIdentity(path),
    lutFromHald: (haldPath: string, size: number, output: string) =>
      engines.lutFromHald(haldPath, size, output),
    lutPreview: (image: string, cube: string) => engines.lutPreview(image, cube),

    voices: (): Promise<Voice[]> => bridge().voices(),
    readFile: (path: string) => bridge().readBytes(path),
    async writeFile(path: string, bytes: Uint8Array): Promise<void> {
      const folder = path.slice(0, Math.max(path.lastIndexOf('/'), 0));
      if (folder !== '') await bridge().mkdirp(folder);
      await bridge().writeBytes(path, bytes);
    },
    convertImageFile: (input: string, output: string, format: string, quality: number) =>
      bridge().imageProcess({
        input,
        output,
        format,
        quality,
        rotate: 0,
        flipH: false,
        flipV: false,
        stripMetadata: false,
      }),
    tempDir: (prefix: string) => bridge().tempDir(prefix),
    removePath: (path: string) => bridge().remove(path),
    async pdfFolder(pdfPath: string, outputDir: string): Promise<string> {
      const folder = await engines.outputFolder(pdfPath, 'pagine', outputDir || null);
      await bridge().mkdirp(folder);
      return folder;
    },
    reveal: (path: string) => bridge().reveal(path),
    open: (path: string) => bridge().open(path),

    userPresets: () => dataFiles.read<unknown>(USER_PRESETS_FILE, []),
    saveUserPresets: (list: readonly unknown[]) => dataFiles.write(USER_PRESETS_FILE, list),
    appSettings: () => dataFiles.read<unknown>(SETTINGS_FILE, {}),
    saveAppSettings: (settings: AppSettings) => dataFiles.write(SETTINGS_FILE, settings),
  };
}
