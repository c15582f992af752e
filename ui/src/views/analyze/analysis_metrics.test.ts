import { describe, expect, it } from 'vitest';
import type { AudioAnalysis } from '../../tools/analyze/audio_analysis';
import { analysisMetrics, collapsedSummary } from './analysis_metrics';
import { spectrogramSavePath } from './save_spectrogram';

const base: AudioAnalysis = {
  file: '/musica/album/brano.live.flac',
  name: 'brano.live.flac',
  codec: 'flac',
  lossless: true,
  sampleRate: 96000,
  channels: 2,
  bitDepth: 24,
  bitRate: 2_950_000,
  duration: 3725,
  size: 1536,
  cutoffHz: 16100,
  peakDb: -0.005,
  rmsDb: -11.26,
  clippedSamples: 37,
  lufs: -8.2,
  lra: 3.1,
  truePeakDb: 0.4,
  verdict: 'bad',
  verdictText: '',
  estimate: '',
  spectrogram: '',
};

const shown = (a: AudioAnalysis) =>
  Object.fromEntries(analysisMetrics(a).map((m) => [m.label, [m.value, m.hint ?? '', m.warn ?? false]]));

describe('card metrics', () => {
  it('shows values, hints and warnings of a loud, clipped, compressed file', () => {
    expect(shown(base)).toEqual({
      Formato: ['FLAC · lossless', '', false],
      Campionamento: ['96 kHz · 24 bit', '', false],
      Bitrate: ['2950 kbps', '', false],
      'Canali · durata': ['Stereo · 1:02:05', '', false],
      'Frequenza di taglio': ['16.1 kHz', '', false],
      'Loudness integrato': ['-8.2 LUFS', 'molto alto (master "loudness war")', false],
      'True peak': ['0.4 dBTP', 'sopra -1 dBTP: rischio distorsione nella conversione', true],
      'Gamma dinamica (LRA)': ['3.1 LU', 'molto compresso', false],
      'Picco · RMS': ['0.0 dB · -11.3 dB', '', false],
      Clipping: ['37 campioni al massimo', '', true],
      Dimensione: ['2 KB', '', false],
    });
  });

  it.each([
    [{ lufs: -12 }, 'Loudness integrato', 'alto, tipico della musica commerciale'],
    [{ lufs: -16 }, 'Loudness integrato', ''],
    [{ lufs: -30 }, 'Loudness integrato', 'basso'],
    [{ lra: 4 }, 'Gamma dinamica (LRA)', ''],
    [{ truePeakDb: -1 }, 'True peak', ''],
  ])('hint for %o on %s', (change, label, hint) => {
    expect(shown({ ...base, ...change })[label][1]).toBe(hint);
  });

  it('shows dashes and "Nessuno" for what was not measured', () => {
    const bare = { ...base, codec: 'mp3', lossless: false, bitDepth: undefined, bitRate: undefined, channels: 6,
      cutoffHz: 0, peakDb: undefined, rmsDb: -Infinity, clippedSamples: 0, lufs: undefined, lra: undefined,
      truePeakDb: undefined, size: 0 };
    expect(shown(bare)).toMatchObject({
      Formato: ['MP3 · compresso', '', false],
      Campionamento: ['96 kHz', '', false],
      Bitrate: ['–', '', false],
      'Canali · durata': ['6 canali · 1:02:05', '', false],
      'Frequenza di taglio': ['–', '', false],
      'Loudness integrato': ['–', '', false],
      'True peak': ['–', '', false],
      'Picco · RMS': ['– · -∞ dB', '', false],
      Clipping: ['Nessuno', '', false],
      Dimensione: ['–', '', false],
    });
    expect(shown({ ...base, channels: 1, clippedSamples: 10 })['Canali · durata'][0]).toBe('Mono · 1:02:05');
    expect(shown({ ...base, clippedSamples: 10 }).Clipping).toEqual(['10 campioni al massimo', '', false]);
  });

  it('sums up a collapsed card and names the export beside the file', () => {
    expect(collapsedSummary(base)).toBe('FLAC · 96 kHz · taglio 16.1 kHz · -8.2 LUFS');
    expect(collapsedSummary({ ...base, cutoffHz: 0, lufs: undefined })).toBe('FLAC · 96 kHz · taglio – · –');
    expect(spectrogramSavePath(base)).toBe('/musica/album/brano.live - spettrogramma.png');
    expect(spectrogramSavePath({ ...base, file: '/m/AC\\DC live.flac', name: 'AC\\DC live.flac' })).toBe(
      '/m/AC\\DC live - spettrogramma.png',
    );
    // A name of 254 bytes: the ending stays, the name is cut to leave room for a number.
    const long = spectrogramSavePath({ ...base, file: `/m/${'è'.repeat(125)}.mp4`, name: `${'è'.repeat(125)}.mp4` });
    expect(long).toBe(`/m/${'è'.repeat(114)} - spettrogramma.png`);
  });
});
