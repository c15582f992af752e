// The capabilities of a Linux machine with Debian's ffmpeg, no hardware encoders and speech.
import type { Capabilities } from '../services/capabilities';

export const caps: Capabilities = {
  ffmpegVersion: 'ffmpeg',
  hwEncoders: [],
  av1Encoder: 'libsvtav1',
  platform: 'linux',
  ttsAvailable: true,
};
