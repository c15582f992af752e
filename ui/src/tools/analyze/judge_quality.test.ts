import { describe, expect, it } from 'vitest';
import { dbText, khzText, oneDecimal, rateKhz } from './analysis_texts';
import { judgeQuality } from './judge_quality';
import { isLosslessCodec } from './lossless';

const FAKE_LOSSLESS = (codec: string, khz: string) =>
  `Probabile falso lossless: il formato è ${codec}, ma le frequenze si fermano a ${khz} kHz. È stato ricavato da un file compresso.`;

describe('judgeQuality', () => {
  // cutoff, rate, codec, wall → level, estimate, text
  it.each([
    [16000, 44100, 'flac', 16050, 'bad', 'Simile a MP3 128 kbps', FAKE_LOSSLESS('FLAC', '16.0')],
    [19000, 44100, 'pcm_s16le', null, 'bad', 'Simile a MP3 192 kbps / V2', FAKE_LOSSLESS('PCM_S16LE', '19.0')],
    [20500, 44100, 'flac', null, 'warn', 'Simile a MP3 320 kbps / AAC di alta qualità',
      'Formato lossless con taglio a 20.5 kHz: potrebbe derivare da un MP3/AAC di alta qualità oppure da un master filtrato.'],
    [21000, 44100, 'flac', null, 'ok', 'Spettro completo (qualità CD o superiore)',
      'Lo spettro arriva fino in cima: compatibile con un vero file lossless.'],
    [22050, 44100, 'mp3', null, 'ok', 'Spettro completo (qualità CD o superiore)',
      'Spettro completo: qualità molto alta per un file compresso.'],
    [19500, 44100, 'mp3', 19500, 'ok', 'Simile a MP3 256 kbps / V0', 'Buona qualità per un file compresso.'],
    [17400, 44100, 'aac', null, 'warn', 'Simile a MP3 160 kbps', 'Qualità media: mancano le frequenze più alte.'],
    [11000, 44100, 'mp3', null, 'bad', 'Inferiore a 128 kbps (o registrazione con banda limitata)',
      'Qualità bassa: molte frequenze alte sono state eliminate.'],
    // A full spectrum at 16 kHz sampling: 0.95 × 8000 is below 21 kHz.
    [7800, 16000, 'pcm_s16le', null, 'ok', 'Spettro completo (qualità CD o superiore)',
      'Lo spettro arriva fino in cima: compatibile con un vero file lossless.'],
    [40000, 96000, 'flac', null, 'ok', 'Alta risoluzione reale',
      'Lo spettro arriva fino in cima: compatibile con un vero file lossless.'],
    [22000, 96000, 'flac', 22000, 'bad', 'Qualità CD ricampionata',
      'Falso hi-res: file a 96 kHz ma il contenuto si ferma a 22.0 kHz. È stato ricampionato da qualità CD (44,1/48 kHz).'],
    // The wall wins over a higher cut-off (the floor beyond it still above the threshold).
    [30000, 88200, 'flac', 16000, 'bad', 'Alta risoluzione reale',
      'Falso hi-res: file a 88.2 kHz ma il contenuto si ferma a 16.0 kHz. È stato ricampionato da un file compresso.'],
    // A wall above 26 kHz is not a sign of resampling.
    [40000, 96000, 'flac', 27000, 'ok', 'Alta risoluzione reale',
      'Lo spettro arriva fino in cima: compatibile con un vero file lossless.'],
  ] as const)('cut-off %i Hz at %i Hz, %s, wall %s: %s', (cutoff, rate, codec, wall, level, estimate, text) => {
    expect(judgeQuality(cutoff, rate, codec, wall)).toEqual({ level, estimate, text });
  });
});

describe('texts', () => {
  it('writes kHz, rates, dB and one decimal as the cards show them', () => {
    expect([khzText(44100), khzText(48000), khzText(16450), khzText(19999)]).toEqual([
      '44.1 kHz', '48 kHz', '16.5 kHz', '20.0 kHz',
    ]);
    expect([rateKhz(96000), rateKhz(88200), rateKhz(44100)]).toEqual(['96', '88.2', '44.1']);
    expect([dbText(undefined), dbText(-Infinity, 'dBTP'), dbText(-6.02), dbText(-0.96, 'LUFS')]).toEqual([
      '–', '-∞ dBTP', '-6.0 dB', '-1.0 LUFS',
    ]);
    expect(oneDecimal(1.25)).toBe('1.3');
  });

  it('counts flac, alac, wavpack, ape, tta, mlp, truehd and every pcm_ codec as lossless', () => {
    for (const codec of ['flac', 'alac', 'wavpack', 'ape', 'tta', 'mlp', 'truehd', 'pcm_s24le', 'pcm_f32be']) {
      expect(isLosslessCodec(codec)).toBe(true);
    }
    for (const codec of ['mp3', 'aac', 'opus', 'vorbis', 'pcm', 'ac3']) expect(isLosslessCodec(codec)).toBe(false);
  });
});
