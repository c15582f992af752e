// The interface's views in sidebar order. A tool is its engine under tools/<tool>/, its view and
// record (index.ts) under views/<tool>/, and one line here: the sidebar, the content area and the engines handed
// to the service layer all read this list.
import type { SystemBridge } from '../bridge/system_bridge';
import type { Engines } from '../services/engines';
import { analyzeTool } from './analyze';
import { convertTool } from './convert';
import { extractTool } from './extract';
import { lutTool } from './lut';
import { mergeTool } from './merge';
import { ocrTool } from './ocr';
import { pdfTool } from './pdf';
import { slideshowTool } from './slideshow';
import { splitTool } from './split';
import { transcribeTool } from './transcribe';
import { ttsTool } from './tts';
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
