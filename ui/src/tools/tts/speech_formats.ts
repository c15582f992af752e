// The audio formats speech is saved in, with the ffmpeg arguments that encode each.

export interface SpeechFormat {
  key: string;
  label: string;
  audioArgs: readonly string[];
}

export const SPEECH_FORMATS: readonly SpeechFormat[] = [
  { key: 'mp3', label: 'MP3', audioArgs: ['-c:a', 'libmp3lame', '-b:a', '128k'] },
  { key: 'm4a', label: 'AAC (M4A)', audioArgs: ['-c:a', 'aac', '-b:a', '128k'] },
  { key: 'wav', label: 'WAV', audioArgs: ['-c:a', 'pcm_s16le'] },
];

export const DEFAULT_SPEECH_FORMAT = 'mp3';

/** The format's audio arguments; any key but mp3 and m4a gets WAV's. */
export function speechAudioArgs(key: string): readonly string[] {
  const format = SPEECH_FORMATS.find((entry) => entry.key === key) ?? SPEECH_FORMATS[2];
  return format.audioArgs;
}
