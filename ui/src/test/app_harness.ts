// The store over the real service layer, queue and data files, with a fake shell beneath.
import { createSystemBridge } from '../bridge/system_bridge';
import { createJobQueue } from '../queue/job_queue';
import type { Capabilities } from '../services/capabilities';
import { createDataFiles } from '../services/data_files';
import { pendingEngines, type Engines } from '../services/engines';
import { createServiceLayer } from '../services/service_layer';
import { createAppStore } from '../store/app_store';
import { FakeTransport } from './fake_transport';

export const DATA_DIR = '/home/u/.local/share/app.morfanto';
export const SETTINGS_PATH = DATA_DIR + '/impostazioni.json';
export const PRESETS_PATH = DATA_DIR + '/preset-personalizzati.json';

export const testCaps: Capabilities = {
  ffmpegVersion: 'ffmpeg version 5.1',
  hwEncoders: [],
  av1Encoder: 'libsvtav1',
  platform: 'linux',
  ttsAvailable: true,
};

export interface HarnessOptions {
  files?: Record<string, string>;
  /** Streams the prober reports for a path; absent paths get one stream of their kind. */
  probes?: Record<string, unknown[]>;
  engines?: Partial<Engines>;
  caps?: () => Promise<Capabilities>;
  /** Answers of further core commands, by command name. */
  commands?: Record<string, (args: Record<string, unknown>) => unknown>;
}

function defaultStreams(path: string): unknown[] {
  if (/\.(mp3|flac|wav|m4a)$/i.test(path)) return [{ index: 0, codec_type: 'audio', codec_name: 'mp3' }];
  return [{ index: 0, codec_type: 'video', codec_name: 'h264', width: 640, height: 360 }];
}

export function createHarness(options: HarnessOptions = {}) {
  const disk = new Map<string, string>(Object.entries(options.files ?? {}));
  const transport = new FakeTransport()
    .on('data_dir', () => DATA_DIR)
    .on('fs_mkdirp', () => null)
    .on('fs_size', () => 2048)
    .on('fs_read_text', (args) => {
      const text = disk.get(args.path as string);
      if (text === undefined) throw `${args.path}: No such file or directory (os error 2)`;
      return text;
    })
    .on('fs_write_text', (args) => {
      disk.set(args.path as string, args.text as string);
      return null;
    })
    .on('ffprobe', (args) => {
      const path = args.path as string;
      const streams = options.probes?.[path] ?? defaultStreams(path);
      return JSON.stringify({ streams, format: { duration: '10.0' } });
    });
  for (const [command, handler] of Object.entries(options.commands ?? {})) transport.on(command, handler);
  const bridge = createSystemBridge(transport);
  const queue = createJobQueue(() => 0);
  const services = createServiceLayer({
    bridge: () => bridge,
    dialogs: () => transport,
    queue,
    caps: options.caps ?? (() => Promise.resolve(testCaps)),
    engines: { ...pendingEngines, ...options.engines },
    dataFiles: createDataFiles(() => bridge),
  });
  const store = createAppStore(services);
  const savedSettings = () => {
    const text = disk.get(SETTINGS_PATH);
    return text === undefined ? undefined : JSON.parse(text);
  };
  return { disk, transport, queue, services, store, savedSettings };
}
