import { describe, expect, it } from 'vitest';
import { builtinPresets } from './builtin_presets';
import type { ConversionPreset } from './conversion_preset';
import { defaultFilters, defaultSettings } from './conversion_settings';
import { defaultPresetForKind, presetsForKind } from './preset_rules';

describe('built-in presets', () => {
  it('are the 30 presets in list order with unique ids', () => {
    expect(builtinPresets.map((preset) => preset.id)).toEqual([
      'mp4-h264', 'mp4-hevc', 'mp4-av1', 'mkv-h264', 'webm-vp9', 'mov-prores', 'avi', 'wmv', 'mpeg2', 'gif',
      'mp3', 'm4a-aac', 'm4a-alac', 'flac', 'wav', 'aiff', 'ogg', 'opus', 'ringtone',
      'img-jpg', 'img-png', 'img-webp', 'img-avif', 'img-tiff', 'img-gif',
      'frames', 'frames-jpg', 'hls', 'remux', 'custom',
    ]);
  });

  it.each<[string, Partial<ConversionPreset>]>([
    ['mp4-h264', { name: 'MP4 (H.264)', group: 'Video', kind: 'video', ext: 'mp4', vcodec: 'h264', acodec: 'aac', description: 'Compatibile con tutto' }],
    ['mov-prores', { kind: 'video', ext: 'mov', vcodec: 'prores', acodec: 'pcm', description: 'Per montaggio' }],
    ['mpeg2', { name: 'MPEG-2 (DVD)', ext: 'mpg', vcodec: 'mpeg2', acodec: 'mp2' }],
    ['gif', { name: 'GIF animata', group: 'Video', kind: 'gif', ext: 'gif' }],
    ['opus', { group: 'Audio', kind: 'audio', acodec: 'opus', defaults: { audioBitrate: 128 } }],
    ['ringtone', { name: 'Suoneria iPhone (M4R)', ext: 'm4r', acodec: 'aac', format: 'ipod', description: 'Massimo 40 secondi' }],
    ['img-gif', { name: 'GIF (statica)', group: 'Immagini', kind: 'image', ext: 'gif' }],
    ['hls', { name: 'Stream HLS (m3u8)', group: 'Strumenti', kind: 'hls', ext: 'm3u8' }],
    ['custom', { name: 'FFmpeg avanzato', kind: 'custom', ext: 'mp4', description: 'Comando FFmpeg libero con {input} e {output}' }],
  ])('%s has its fields', (id, fields) => {
    expect(builtinPresets.find((preset) => preset.id === id)).toMatchObject(fields);
  });

  it('name no codecs for hls and carry no builtin flag', () => {
    const hls = builtinPresets.find((preset) => preset.id === 'hls')!;
    expect(hls.vcodec).toBeUndefined();
    expect(hls.acodec).toBeUndefined();
    expect(builtinPresets.every((preset) => !('builtin' in preset))).toBe(true);
  });
});

describe('settings defaults', () => {
  it('hold their own copy of the neutral filters', () => {
    expect(defaultSettings.imageFilters).toEqual(defaultFilters);
    expect(defaultSettings.imageFilters).not.toBe(defaultFilters);
    expect(Object.keys(defaultSettings)[0]).toBe('presetId');
    expect(Object.keys(defaultSettings).at(-1)).toBe('outputDir');
    expect(Object.keys(defaultSettings)).toHaveLength(34);
  });
});

describe('preset rules', () => {
  it.each([
    ['audio', 'mp3'],
    ['image', 'img-jpg'],
    ['video', 'mp4-h264'],
    ['subtitle', 'mp4-h264'],
    ['pdf', 'mp4-h264'],
    ['other', 'mp4-h264'],
  ] as const)('the default preset of %s is %s', (kind, id) => {
    expect(defaultPresetForKind(kind)).toBe(id);
  });

  const user = (id: string, kind: ConversionPreset['kind']): ConversionPreset => ({ id, name: id, group: 'Personalizzati', kind, ext: 'x', builtin: false });
  const all = [...builtinPresets, user('user-a', 'audio'), user('user-v', 'video'), user('user-i', 'image'), user('user-r', 'remux')];

  it('offers audio files the audio presets, remux, custom and matching user presets', () => {
    expect(presetsForKind(all, 'audio').map((preset) => preset.id)).toEqual([
      'mp3', 'm4a-aac', 'm4a-alac', 'flac', 'wav', 'aiff', 'ogg', 'opus', 'ringtone', 'remux', 'custom', 'user-a', 'user-r',
    ]);
  });

  it('offers images only image presets and every preset to other kinds', () => {
    expect(presetsForKind(all, 'image').map((preset) => preset.id)).toEqual([
      'img-jpg', 'img-png', 'img-webp', 'img-avif', 'img-tiff', 'img-gif', 'user-i',
    ]);
    expect(presetsForKind(all, 'video')).toEqual(all);
  });
});
