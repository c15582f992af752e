import { describe, expect, it } from 'vitest';
import { builtinPresets } from '../../services/presets/builtin_presets';
import { AUDIO_CODECS } from './encoders';
import { chooseVideoEncoder } from './plan_pieces';

describe('encoder table', () => {
  it('has a software encoder for every video codec and a row for every audio codec a preset names', () => {
    const caps = { hwEncoders: [], av1Encoder: null };
    for (const preset of builtinPresets) {
      if (preset.vcodec !== undefined) {
        expect(chooseVideoEncoder(preset.vcodec, true, caps)).toMatchObject({ family: preset.vcodec, hardware: false });
      }
      if (preset.acodec !== undefined) expect(Object.hasOwn(AUDIO_CODECS, preset.acodec)).toBe(true);
    }
  });
});
