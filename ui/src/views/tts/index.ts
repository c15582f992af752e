// "Testo → voce": a typed text spoken with one of the installed voices into an audio file.
import { speakText, type SpeakOptions } from '../../tools/tts/speak_text';
import type { ToolRecord } from '../tool_record';
import { TtsView } from './TtsView';

export const ttsTool: ToolRecord = {
  id: 'tts',
  label: 'Testo → voce',
  View: TtsView,
  engine: (bridge) => ({
    tts: (options, context) => speakText(bridge(), options as unknown as SpeakOptions, context),
  }),
};
