// The audio encoders the merge and split tools pick by the output's extension.

/** Extensions whose files hold sound only: a merge into one makes no video. */
export const AUDIO_ONLY_EXTENSIONS: ReadonlySet<string> = new Set(
  'mp3 m4a aac flac wav ogg opus aiff m4r wma'.split(' '),
);

const AUDIO_ARGS: Record<string, readonly string[]> = {
  mp3: ['-c:a', 'libmp3lame', '-b:a', '256k'],
  flac: ['-c:a', 'flac'],
  wav: ['-c:a', 'pcm_s16le'],
  aiff: ['-c:a', 'pcm_s16be'],
  ogg: ['-c:a', 'libvorbis', '-q:a', '6'],
  opus: ['-c:a', 'libopus', '-b:a', '160k'],
  // The WebM muxer takes only Opus or Vorbis sound.
  webm: ['-c:a', 'libopus', '-b:a', '160k'],
};

/** Audio encoder arguments for an output extension (lower case); AAC for any other. */
export function toolAudioArgs(extension: string): string[] {
  return [...(AUDIO_ARGS[extension] ?? ['-c:a', 'aac', '-b:a', '256k'])];
}

/** Video and audio encoder arguments of a re-encoding merge or split into a WebM file. */
export const WEBM_VIDEO_ARGS: readonly string[] = ['-c:v', 'libvpx-vp9', '-crf', '30', '-b:v', '0', '-row-mt', '1'];
export const WEBM_AUDIO_ARGS: readonly string[] = ['-c:a', 'libopus', '-b:a', '160k'];
