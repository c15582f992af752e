import { describe, expect, it } from 'vitest';
import type { AudioAnalysis } from './audio_analysis';
import { fitText, infoLine } from './export_header';

// Ten pixels a character, like a monospaced font.
const measure = (text: string) => [...text].length * 10;

const analysis: AudioAnalysis = {
  file: '/musica/brano.flac',
  name: 'brano.flac',
  codec: 'flac',
  lossless: true,
  sampleRate: 44100,
  channels: 2,
  bitDepth: 16,
  bitRate: 812_400,
  duration: 245,
  size: 24_000_000,
  cutoffHz: 16100,
  clippedSamples: 0,
  lufs: -9.46,
  truePeakDb: -Infinity,
  verdict: 'bad',
  verdictText: '',
  estimate: 'Simile a MP3 128 kbps',
  spectrogram: '',
};

describe('fitText', () => {
  it.each([
    ['fits whole', 'brano.flac', 100, 'brano.flac'],
    ['cut with an ellipsis', 'un nome molto lungo.flac', 100, 'un nome m…'],
    ['keeps four characters however narrow', 'abcdefgh', 20, 'abcd…'],
    ['never splits a character made of two code units', 'ab🎵🎵🎵🎵🎵🎵', 60, 'ab🎵🎵🎵…'],
  ])('%s', (_, text, width, fitted) => {
    expect(fitText(text, width, measure)).toBe(fitted);
  });
});

describe('infoLine', () => {
  it('joins codec, rate with depth, bit rate, duration, cut-off, loudness and true peak', () => {
    expect(infoLine(analysis)).toBe(
      'FLAC (lossless)   ·   44.1 kHz · 16 bit   ·   812 kbps   ·   4:05   ·   taglio 16.1 kHz' +
        '   ·   -9.5 LUFS   ·   true peak -∞ dBTP',
    );
  });

  it('leaves out an absent bit rate and shows a dash for no cut-off and no loudness', () => {
    const lossy = { ...analysis, codec: 'mp3', lossless: false, bitDepth: undefined, bitRate: undefined,
      cutoffHz: 0, lufs: undefined, truePeakDb: -0.3 };
    expect(infoLine(lossy)).toBe('MP3   ·   44.1 kHz   ·   4:05   ·   taglio –   ·   –   ·   true peak -0.3 dBTP');
  });
});
