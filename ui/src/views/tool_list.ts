// The interface's views in sidebar order. A tool is its folder under tools/ (engine, view/ and
// the record in index.ts) and one line here: the sidebar, the content area and the engines handed
// to the service layer all read this list.
import type { SystemBridge } from '../bridge/system_bridge';
import type { Engines } from '../services/engines';
import { analyzeTool } from '../tools/analyze';
import { convertTool } from '../tools/convert';
import { extractTool } from '../tools/extract';
import { lutTool } from '../tools/lut';
import { mergeTool } from '../tools/merge';
import { ocrTool } from '../tools/ocr';
import { pdfTool } from '../tools/pdf';
import { slideshowTool } from '../tools/slideshow';
import { splitTool } from '../tools/split';
import { transcribeTool } from '../tools/transcribe';
import { ttsTool } from '../tools/tts';
import { SettingsView } from './shell/SettingsView';
import type { ToolRecord } from './tool_record';

export const TOOLS: readonly ToolRecord[] = [
  convertTool,
  mergeTool,
  splitTool,
  extractTool,
  slideshowTool,
  analyzeTool,
  lutTool,
  transcribeTool,
  ocrTool,
  ttsTool,
  pdfTool,
];

/** Every sidebar entry: the tools, then the settings at the bottom. */
export const VIEWS: readonly ToolRecord[] = [
  ...TOOLS,
  { id: 'settings', label: 'Impostazioni', View: SettingsView },
];

/** The engines the tools supply, over the bridge that the page registers. */
export function toolEngines(bridge: () => SystemBridge): Partial<Engines> {
  return Object.assign({}, ...TOOLS.map((tool) => tool.engine?.(bridge) ?? {}));
}
