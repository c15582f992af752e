// @vitest-environment node
// The transcription, text-recognition and speech engines through the real dispatcher, with the
// real Tesseract, espeak-ng, ffmpeg and whisper-cli (on a generated speech model).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import { DriverTransport, driverBuilt } from '../test/driver_transport';
import { recordingContext } from '../test/fake_disk_core';
import { recognizeImages } from '../tools/ocr/recognize_images';
import { transcribeFile } from '../tools/transcribe/transcribe_file';
import { speakText } from '../tools/tts/speak_text';
import { preferredVoice } from '../tools/tts/speech_texts';

const BIN = fileURLToPath(new URL('../../../build/bin/', import.meta.url));

let folder: string;
let transport: DriverTransport;
let bridge: SystemBridge;

function ffprobe(path: string) {
  const text = execFileSync('ffprobe', ['-v', 'error', '-print_format', 'json', '-show_format', '-show_streams', path], {
    encoding: 'utf8',
  });
  return JSON.parse(text) as { streams: { codec_name: string }[]; format: { duration: string } };
}

// Tesseract, espeak-ng and whisper-cli are each slow on a loaded machine.
describe.skipIf(!driverBuilt)('text tools through the real core', { timeout: 300_000 }, () => {
  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), 'morfanto-ui-text-'));
    const data = join(folder, 'dati');
    const temporary = join(folder, 'tmp');
    mkdirSync(temporary);
    // The speech model is found in the data folder, so nothing is downloaded.
    const models = join(data, 'app.morfanto.morfanto', 'modelli');
    mkdirSync(models, { recursive: true });
    execFileSync(join(BIN, 'morfanto-whisper-model'), [join(models, 'ggml-tiny.bin')]);
    transport = new DriverTransport({ XDG_DATA_HOME: data, TMPDIR: temporary });
    bridge = createSystemBridge(transport);
  });

  afterAll(async () => {
    await transport.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('recognises the Italian text of a generated image into a ".txt" beside it', async () => {
    const image = join(folder, 'cartello città.png');
    execFileSync('convert', ['-size', '1200x180', 'xc:white', '-fill', 'black', '-pointsize', '64', '-font',
      '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', '-annotate', '+30+115', 'Perché è già così', image]);
    const { context, reports } = recordingContext();
    const written = await recognizeImages(bridge, { files: [image], languages: ['ita'], outputDir: null }, context);
    expect(written).toEqual([join(folder, 'cartello città.txt')]);
    expect(readFileSync(written[0], 'utf8')).toBe('Perché è già così\n');
    expect(reports).toEqual([[0, 'Immagine 1 di 1']]);
  });

  it('a second image that cannot be read fails the job and keeps the first image\'s text', async () => {
    const good = join(folder, 'buona.png');
    execFileSync('convert', ['-size', '600x120', 'xc:white', '-fill', 'black', '-pointsize', '48', '-font',
      '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', '-annotate', '+20+80', 'Ciao', good]);
    const out = join(folder, 'testi');
    await expect(
      recognizeImages(bridge, { files: [good, join(folder, 'manca.png')], languages: [], outputDir: out },
        recordingContext().context),
    ).rejects.toThrow(`Impossibile aprire l'immagine ${join(folder, 'manca.png')}: No such file or directory (os error 2)`);
    expect(readdirSync(out)).toEqual(['buona.txt']);
    expect(readFileSync(join(out, 'buona.txt'), 'utf8')).toBe('Ciao\n');
  });

  it.each([
    ['mp3', 'mp3'],
    ['m4a', 'aac'],
    ['wav', 'pcm_s16le'],
  ])('speaks a short Italian text into %s (%s)', async (format, codec) => {
    const voice = preferredVoice(await bridge.voices());
    expect(voice).not.toBe('');
    const output = join(folder, `Narrazione.${format}`);
    const written = await speakText(
      bridge,
      { text: 'Buongiorno, questa è una prova della voce.', voice, rate: 1.2, format, output },
      recordingContext().context,
    );
    expect(written).toEqual([output]);
    const probed = ffprobe(output);
    expect(probed.streams.map((stream) => stream.codec_name)).toEqual([codec]);
    expect(Number(probed.format.duration)).toBeGreaterThan(0.5);
    expect(readdirSync(join(folder, 'tmp')).filter((name) => name.startsWith('morfanto-tts-'))).toEqual([]);
  });

  it('transcribes a recording with the generated model into SubRip, WebVTT and text files', async () => {
    const audio = join(folder, 'intervista.wav');
    execFileSync('ffmpeg', ['-hide_banner', '-v', 'error', '-y', '-f', 'lavfi', '-i',
      'sine=frequency=300:sample_rate=44100:duration=4', audio]);
    const { context, reports } = recordingContext();
    const written = await transcribeFile(
      bridge,
      { file: audio, model: 'tiny', language: 'italian', formats: ['vtt', 'srt', 'txt'], outputDir: null },
      context,
    );
    expect(written).toEqual(['vtt', 'srt', 'txt'].map((format) => join(folder, `intervista.${format}`)));
    const messages = reports.map(([, message]) => message);
    expect(messages[0]).toBe('Preparo il modello…');
    expect(messages).toContain("Preparo l'audio…");
    expect(messages.some((message) => /^Trascrizione \d+%$/.test(message ?? ''))).toBe(true);
    expect(Math.max(...reports.map(([fraction]) => fraction))).toBeLessThanOrEqual(0.99);
    expect(readFileSync(written[0], 'utf8')).toMatch(/^WEBVTT\n\n\d\d:\d\d:\d\d\.\d{3} --> \d\d:\d\d:\d\d\.\d{3}\n/);
    expect(readFileSync(written[1], 'utf8')).toMatch(/^1\n\d\d:\d\d:\d\d,\d{3} --> \d\d:\d\d:\d\d,\d{3}\n/);
    expect(readFileSync(written[2], 'utf8')).toMatch(/\n$/);
    expect(existsSync(join(folder, 'intervista (1).srt'))).toBe(false);
  });

  it('a transcription of a file that is not sound writes nothing and passes the core\'s text on', async () => {
    const broken = join(folder, 'rotto.mp3');
    writeFileSync(broken, 'non audio');
    await expect(
      transcribeFile(bridge, { file: broken, model: 'tiny', language: 'auto', formats: ['srt'], outputDir: null },
        recordingContext().context),
    ).rejects.toThrow(/.+/);
    expect(existsSync(join(folder, 'rotto.srt'))).toBe(false);
  });
});
