import { getBridge } from '../bridge/registry';
import type { SystemBridge } from '../bridge/system_bridge';

export interface Capabilities {
  ffmpegVersion: string;
  hwEncoders: string[];
  av1Encoder: 'libsvtav1' | 'libaom-av1' | null;
  platform: string;
  ttsAvailable: boolean;
}

const HARDWARE_CANDIDATES = [
  'h264_videotoolbox',
  'hevc_videotoolbox',
  'prores_videotoolbox',
  'h264_nvenc',
  'hevc_nvenc',
  'h264_qsv',
  'hevc_qsv',
  'h264_amf',
  'hevc_amf',
];

function escapeForPattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** Whether the encoder's name stands in the listing with white space on both sides. */
export function isListed(listing: string, name: string): boolean {
  return new RegExp(`\\s${escapeForPattern(name)}\\s`).test(listing);
}

async function textOrEmpty(work: Promise<string>): Promise<string> {
  try {
    return await work;
  } catch {
    return '';
  }
}

export async function computeCapabilities(bridge: SystemBridge): Promise<Capabilities> {
  const listing = await textOrEmpty(bridge.ffmpegText(['-hide_banner', '-encoders']));
  const version = await textOrEmpty(bridge.ffmpegText(['-version']));
  const candidates = HARDWARE_CANDIDATES.filter((name) => isListed(listing, name));
  // A test whose call is itself rejected counts as a failed test.
  const results = await Promise.all(
    candidates.map((name) => bridge.testEncoder(name).then((works) => works === true, () => false)),
  );
  const hwEncoders = candidates.filter((_, at) => results[at]).sort();
  const firstLine = version.split(/\r?\n/)[0] ?? '';
  return {
    ffmpegVersion: firstLine || 'FFmpeg',
    hwEncoders,
    av1Encoder: isListed(listing, 'libsvtav1')
      ? 'libsvtav1'
      : isListed(listing, 'libaom-av1')
        ? 'libaom-av1'
        : null,
    platform: bridge.platform(),
    ttsAvailable: bridge.ttsAvailable(),
  };
}

/** One computation for the life of the page; every caller gets the same result. */
export function capabilitiesLoader(bridge: () => SystemBridge): () => Promise<Capabilities> {
  let pending: Promise<Capabilities> | null = null;
  return () => {
    pending ??= Promise.resolve().then(() => computeCapabilities(bridge()));
    return pending;
  };
}

/** The page's capabilities, over the registered bridge: computed on the first request only. */
export const loadCapabilities: () => Promise<Capabilities> = capabilitiesLoader(getBridge);
