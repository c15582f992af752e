// The speech models and spoken languages the transcription offers; one row per choice.

export interface ModelChoice {
  key: string;
  label: string;
}

export interface LanguageChoice {
  key: string;
  label: string;
  /** What whisper-cli takes after "-l". */
  code: string;
}

export const MODELS: readonly ModelChoice[] = [
  { key: 'tiny', label: 'Tiny – velocissimo (≈75 MB)' },
  { key: 'base', label: 'Base – veloce (≈150 MB)' },
  { key: 'small', label: 'Small – consigliato (≈500 MB)' },
  { key: 'medium', label: 'Medium – il più preciso, lento (≈1,5 GB)' },
];

export const DEFAULT_MODEL = 'small';

export const LANGUAGES: readonly LanguageChoice[] = [
  { key: 'auto', label: 'Rileva automaticamente', code: 'auto' },
  { key: 'italian', label: 'Italiano', code: 'it' },
  { key: 'english', label: 'Inglese', code: 'en' },
  { key: 'french', label: 'Francese', code: 'fr' },
  { key: 'german', label: 'Tedesco', code: 'de' },
  { key: 'spanish', label: 'Spagnolo', code: 'es' },
  { key: 'portuguese', label: 'Portoghese', code: 'pt' },
];

export const DEFAULT_LANGUAGE = 'italian';

/** The code of a language key; a key not in the table is passed on as it is. */
export function languageCode(key: string): string {
  return LANGUAGES.find((language) => language.key === key)?.code ?? key;
}

export type TranscriptFormat = 'srt' | 'vtt' | 'txt';
