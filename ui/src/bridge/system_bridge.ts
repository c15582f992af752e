import type { ImageJob, Lut, Progress, TranscriptSegment, Voice } from './core_types';
import { errorText } from './errors';
import { runCancellable } from './run_cancellable';
import type { Transport, TransportChannel } from './transport_api';
import { base64ToBytes, toBytes } from '../shared/base64';

export interface FfmpegOptions {
  duration?: number;
  onProgress?: (fraction: number) => void;
  signal?: AbortSignal | null;
}

/** One method per core command; the only way the interface reaches the core. */
export interface SystemBridge {
  platform(): string;
  exists(path: string): Promise<boolean>;
  mkdirp(path: string): Promise<void>;
  readText(path: string): Promise<string>;
  writeText(path: string, text: string): Promise<void>;
  readBytes(path: string): Promise<Uint8Array>;
  writeBytes(path: string, bytes: Uint8Array): Promise<void>;
  readDir(path: string): Promise<string[]>;
  remove(path: string): Promise<void>;
  tempDir(prefix: string): Promise<string>;
  fileSize(path: string): Promise<number>;
  dataDir(): Promise<string>;
  ffprobe(path: string): Promise<string>;
  ffmpeg(args: string[], options?: FfmpegOptions): Promise<void>;
  ffmpegBytes(args: string[], signal?: AbortSignal | null): Promise<Uint8Array>;
  ffmpegText(args: string[], signal?: AbortSignal | null): Promise<string>;
  testEncoder(name: string): Promise<boolean>;
  imageProcess(job: ImageJob): Promise<void>;
  imageThumb(path: string, width: number): Promise<Uint8Array>;
  spectrum(path: string, streamIndex?: number | null): Promise<number[]>;
  haldIdentity(path: string): Promise<void>;
  haldRead(path: string): Promise<Lut>;
  lutPreview(
    image: string,
    cube: string,
    width: number,
  ): Promise<{ before: Uint8Array; after: Uint8Array }>;
  ocr(path: string, languages: string[]): Promise<string>;
  transcribe(
    path: string,
    model: string,
    language: string,
    onProgress: ((fraction: number, message: string) => void) | null | undefined,
    signal?: AbortSignal | null,
  ): Promise<TranscriptSegment[]>;
  tts(
    text: string,
    voice: string | null | undefined,
    rate: number,
    output: string,
    signal?: AbortSignal | null,
  ): Promise<void>;
  voices(): Promise<Voice[]>;
  ttsAvailable(): boolean;
  reveal(path: string): Promise<void>;
  open(path: string): Promise<void>;
}

/** The platform the page runs on, as the web view reports it. */
function currentPlatform(): string {
  const agent = typeof navigator === 'undefined' ? '' : navigator.userAgent;
  if (/Mac OS X|Macintosh/.test(agent)) return 'darwin';
  if (/Windows/.test(agent)) return 'win32';
  return 'linux';
}

export function createSystemBridge(transport: Transport): SystemBridge {
  // A rejected call fails with an Error whose message is the core's text, unchanged.
  async function call<T>(command: string, args?: Record<string, unknown>): Promise<T> {
    try {
      return (await transport.invoke(command, args)) as T;
    } catch (failure) {
      throw new Error(errorText(failure));
    }
  }
  const kill = (id: string) => transport.invoke('kill_process', { id });

  async function withChannel<T>(
    onMessage: (message: unknown) => void,
    work: (channel: TransportChannel) => Promise<T>,
  ): Promise<T> {
    const channel = transport.channel(onMessage);
    try {
      return await work(channel);
    } finally {
      channel.close();
    }
  }

  return {
    platform: currentPlatform,
    exists: (path) => call<boolean>('fs_exists', { path }),
    mkdirp: async (path) => {
      await call('fs_mkdirp', { path });
    },
    readText: (path) => call<string>('fs_read_text', { path }),
    writeText: async (path, text) => {
      await call('fs_write_text', { path, text });
    },
    readBytes: async (path) => toBytes(await call('fs_read_bytes', { path })),
    writeBytes: async (path, bytes) => {
      try {
        await transport.invokeRaw('fs_write_bytes', bytes, { 'x-path': encodeURIComponent(path) });
      } catch (failure) {
        throw new Error(errorText(failure));
      }
    },
    readDir: (path) => call<string[]>('fs_read_dir', { path }),
    remove: async (path) => {
      await call('fs_remove', { path });
    },
    tempDir: (prefix) => call<string>('fs_temp_dir', { prefix }),
    fileSize: (path) => call<number>('fs_size', { path }),
    dataDir: () => call<string>('data_dir'),
    ffprobe: (path) => call<string>('ffprobe', { path }),
    ffmpeg: async (args, options = {}) => {
      const { duration, onProgress, signal } = options;
      await withChannel(
        (seconds) => {
          if (!onProgress || !duration || typeof seconds !== 'number') return;
          onProgress(Math.min(0.999, seconds / duration));
        },
        (channel) =>
          runCancellable(kill, signal, (id) =>
            call('ffmpeg_run', { id, args, onProgress: channel.arg }),
          ),
      );
      onProgress?.(1);
    },
    ffmpegBytes: async (args, signal) =>
      toBytes(await runCancellable(kill, signal, (id) => call('ffmpeg_bytes', { id, args }))),
    ffmpegText: (args, signal) =>
      runCancellable(kill, signal, (id) => call<string>('ffmpeg_text', { id, args })),
    testEncoder: (name) => call<boolean>('test_encoder', { name }),
    imageProcess: async (job) => {
      await call('image_process', { job });
    },
    imageThumb: async (path, width) => toBytes(await call('image_thumb', { path, width })),
    spectrum: (path, streamIndex) =>
      call<number[]>('spectrum', { path, streamIndex: streamIndex ?? null }),
    haldIdentity: async (path) => {
      await call('hald_identity', { path });
    },
    haldRead: (path) => call<Lut>('hald_read', { path }),
    lutPreview: async (image, cube, width) => {
      const preview = await call<{ before: string; after: string }>('lut_preview', {
        image,
        cube,
        width,
      });
      return { before: base64ToBytes(preview.before), after: base64ToBytes(preview.after) };
    },
    ocr: (path, languages) => call<string>('ocr', { path, languages }),
    transcribe: (path, model, language, onProgress, signal) =>
      withChannel(
        (message) => {
          const progress = message as Progress | null;
          if (onProgress && progress && typeof progress === 'object') {
            onProgress(progress.fraction, progress.message);
          }
        },
        (channel) =>
          runCancellable(kill, signal, (id) =>
            call<TranscriptSegment[]>('transcribe', {
              id,
              path,
              model,
              language,
              onProgress: channel.arg,
            }),
          ),
      ),
    tts: async (text, voice, rate, output, signal) => {
      await runCancellable(kill, signal, (id) =>
        call('tts', { id, text, voice: voice ?? null, rate, output }),
      );
    },
    voices: () => call<Voice[]>('voices'),
    ttsAvailable: () => true,
    reveal: async (path) => {
      await call('reveal', { path });
    },
    open: async (path) => {
      await call('open_path', { path });
    },
  };
}
