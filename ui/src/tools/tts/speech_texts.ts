// What the speech view works out from its choices: the voice to preselect and the reading time.
import type { Voice } from '../../bridge/core_types';
import { formatDuration } from '../../shared/format';

const WORDS_PER_MINUTE = 150;

/** The first Italian voice ("it-IT", "it_IT" or "ital…" in its label, any case), else none (""). */
export function preferredVoice(voices: readonly Voice[]): string {
  return voices.find((voice) => /it[-_]it|ital/i.test(voice.label))?.id ?? '';
}

/** "<w> parole · circa <time>" at 150 words a minute times the speed; null for a blank text. */
export function readingEstimate(text: string, speed: number): string | null {
  const words = text.trim() === '' ? 0 : text.trim().split(/\s+/).length;
  if (words === 0) return null;
  return `${words} parole · circa ${formatDuration(((words / WORDS_PER_MINUTE) * 60) / speed)}`;
}
