// Which audio codecs keep every sample: only these can be fake lossless files.
const LOSSLESS = new Set(['flac', 'alac', 'wavpack', 'ape', 'tta', 'mlp', 'truehd']);

export function isLosslessCodec(codec: string): boolean {
  return LOSSLESS.has(codec) || codec.startsWith('pcm_');
}
