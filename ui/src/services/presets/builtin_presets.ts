import type { ConversionPreset } from './conversion_preset';

type Row = [id: string, name: string, kind: ConversionPreset['kind'], ext: string, extra?: Partial<ConversionPreset>];

function group(name: string, rows: Row[]): ConversionPreset[] {
  return rows.map(([id, presetName, kind, ext, extra]) => ({
    id,
    name: presetName,
    group: name,
    kind,
    ext,
    ...extra,
  }));
}

/** The built-in presets, in the order of every preset list. */
export const builtinPresets: readonly ConversionPreset[] = Object.freeze([
  ...group('Video', [
    ['mp4-h264', 'MP4 (H.264)', 'video', 'mp4',
      { vcodec: 'h264', acodec: 'aac', description: 'Compatibile con tutto' }],
    ['mp4-hevc', 'MP4 (HEVC / H.265)', 'video', 'mp4',
      { vcodec: 'hevc', acodec: 'aac', description: 'File più piccoli, stessa qualità' }],
    ['mp4-av1', 'MP4 (AV1)', 'video', 'mp4',
      { vcodec: 'av1', acodec: 'aac', description: 'Massima compressione, lento' }],
    ['mkv-h264', 'MKV (H.264)', 'video', 'mkv', { vcodec: 'h264', acodec: 'aac' }],
    ['webm-vp9', 'WebM (VP9)', 'video', 'webm',
      { vcodec: 'vp9', acodec: 'opus', description: 'Per il web' }],
    ['mov-prores', 'MOV (ProRes 422)', 'video', 'mov',
      { vcodec: 'prores', acodec: 'pcm', description: 'Per montaggio' }],
    ['avi', 'AVI (MPEG-4)', 'video', 'avi', { vcodec: 'mpeg4', acodec: 'mp3' }],
    ['wmv', 'WMV', 'video', 'wmv', { vcodec: 'wmv2', acodec: 'wmav2' }],
    ['mpeg2', 'MPEG-2 (DVD)', 'video', 'mpg', { vcodec: 'mpeg2', acodec: 'mp2' }],
    ['gif', 'GIF animata', 'gif', 'gif'],
  ]),
  ...group('Audio', [
    ['mp3', 'MP3', 'audio', 'mp3', { acodec: 'mp3' }],
    ['m4a-aac', 'AAC (M4A)', 'audio', 'm4a', { acodec: 'aac' }],
    ['m4a-alac', 'Apple Lossless (ALAC)', 'audio', 'm4a', { acodec: 'alac' }],
    ['flac', 'FLAC', 'audio', 'flac', { acodec: 'flac' }],
    ['wav', 'WAV', 'audio', 'wav', { acodec: 'pcm_s16le' }],
    ['aiff', 'AIFF', 'audio', 'aiff', { acodec: 'pcm_s16be' }],
    ['ogg', 'OGG Vorbis', 'audio', 'ogg', { acodec: 'vorbis' }],
    ['opus', 'Opus', 'audio', 'opus', { acodec: 'opus', defaults: { audioBitrate: 128 } }],
    ['ringtone', 'Suoneria iPhone (M4R)', 'audio', 'm4r',
      { acodec: 'aac', format: 'ipod', description: 'Massimo 40 secondi' }],
  ]),
  ...group('Immagini', [
    ['img-jpg', 'JPEG', 'image', 'jpg'],
    ['img-png', 'PNG', 'image', 'png'],
    ['img-webp', 'WebP', 'image', 'webp'],
    ['img-avif', 'AVIF', 'image', 'avif'],
    ['img-tiff', 'TIFF', 'image', 'tiff'],
    ['img-gif', 'GIF (statica)', 'image', 'gif'],
  ]),
  ...group('Strumenti', [
    ['frames', 'Esporta fotogrammi (PNG)', 'frames', 'png',
      { description: 'Un fotogramma ogni N secondi' }],
    ['frames-jpg', 'Esporta fotogrammi (JPEG)', 'frames', 'jpg'],
    ['hls', 'Stream HLS (m3u8)', 'hls', 'm3u8',
      { description: 'Manifest + segmenti per streaming' }],
    ['remux', 'Ripara / rimuxa (senza ricodifica)', 'remux', 'mp4',
      { description: 'Rigenera indici e timestamp, utile per file di telecamere IP' }],
    ['custom', 'FFmpeg avanzato', 'custom', 'mp4',
      { description: 'Comando FFmpeg libero con {input} e {output}' }],
  ]),
]);
