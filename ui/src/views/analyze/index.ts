// "Analisi audio": cards with the spectrum verdict, levels, loudness and spectrogram of audio and
// video files (its view), and the engine that analyses one file through the core.
import { analyzeFile } from '../../tools/analyze/audio_analysis';
import type { ToolRecord } from '../tool_record';
import { AnalyzeView } from './AnalyzeView';

export const analyzeTool: ToolRecord = {
  id: 'analyze',
  label: 'Analisi audio',
  View: AnalyzeView,
  engine: (bridge) => ({ analyze: (path) => analyzeFile(bridge(), path) }),
};
