// "Trascrivi": speech in audio and video files into SubRip, WebVTT or plain-text files.
import { transcribeFile, type TranscribeOptions } from '../../tools/transcribe/transcribe_file';
import type { ToolRecord } from '../tool_record';
import { TranscribeView } from './TranscribeView';

export const transcribeTool: ToolRecord = {
  id: 'transcribe',
  label: 'Trascrivi',
  View: TranscribeView,
  engine: (bridge) => ({
    transcribe: (options, context) =>
      transcribeFile(bridge(), options as unknown as TranscribeOptions, context),
  }),
};
