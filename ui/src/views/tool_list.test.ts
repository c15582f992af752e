import { describe, expect, it } from 'vitest';
import { createSystemBridge } from '../bridge/system_bridge';
import { FakeTransport } from '../test/fake_transport';
import { toolEngines, VIEWS } from './tool_list';

describe('the view list', () => {
  it('names every view once', () => {
    const ids = VIEWS.map((entry) => entry.id);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('hands the service layer the engines of the tools that have one', () => {
    const bridge = createSystemBridge(new FakeTransport());
    expect(Object.keys(toolEngines(() => bridge)).sort()).toEqual([
      'analyze', 'convertFile', 'extract', 'extractFrame', 'haldIdentity', 'lutFromHald',
      'lutFromPresets', 'lutPreview', 'makeThumbnail', 'merge', 'ocr', 'outputFolder', 'slideshow',
      'split', 'transcribe', 'trimProblem', 'tts',
    ]);
  });
});
