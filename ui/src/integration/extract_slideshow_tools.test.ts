// @vitest-environment node
// "Estrai tracce" and "Slideshow" for real, through the real core, each output read back with
// ffprobe (an attachment compared byte for byte).
import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CancelError } from '../bridge/errors';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import type { RunContext } from '../queue/job_types';
import { DriverTransport, driverBuilt } from '../test/driver_transport';
import { codecsOf, durationOf, ffmpeg, ffprobe, h264, picture, tone } from '../test/media_clips';
import { extractStreams } from '../tools/extract/extract_streams';
import { makeSlideshow, type SlideshowOptions } from '../tools/slideshow/make_slideshow';

let work: string;
let driver: DriverTransport;
let bridge: SystemBridge;

const at = (...names: string[]) => join(work, ...names);

const FONT = randomBytes(3000);
// 301 bytes, over the 255 a name may take: 33 times a character of 2, one of 3 and one of 4 bytes.
const LONG_NAME = 'è語🎵'.repeat(33) + '.ttf';

function packetsOf(path: string): number {
  const result = spawnSync('ffprobe', ['-v', 'error', '-count_packets', '-show_entries', 'stream=nb_read_packets', '-of', 'csv=p=0', path]);
  return Number(result.stdout.toString().trim());
}

function context(reports: [number, string | undefined][] = []): RunContext {
  return { signal: new AbortController().signal, onProgress: (fraction, message) => reports.push([fraction, message]) };
}

describe.skipIf(!driverBuilt)('extraction and slideshows through the real core', { timeout: 240_000 }, () => {
  beforeAll(() => {
    work = mkdtempSync(join(tmpdir(), 'morfanto-extract-'));
    driver = new DriverTransport({ XDG_DATA_HOME: join(work, 'data') });
    bridge = createSystemBridge(driver);
    writeFileSync(at('subs.srt'), '1\n00:00:00,000 --> 00:00:01,000\nCiao\n');
    // film.mkv: 0 video h264, 1 audio aac (French), 2 subtitles subrip.
    ffmpeg([...picture('320x240', 2), ...tone(2), '-i', at('subs.srt'), '-map', '0', '-map', '1', '-map', '2',
      ...h264(), '-c:a', 'aac', '-c:s', 'srt', '-metadata:s:a:0', 'language=fre', at('film.mkv')]);
    // film.mp4: 0 video, 1 audio, 2 mov_text subtitles.
    ffmpeg([...picture('320x240', 2), ...tone(2), '-i', at('subs.srt'), '-map', '0', '-map', '1', '-map', '2',
      ...h264(), '-c:a', 'aac', '-c:s', 'mov_text', at('film.mp4')]);
    // song.mp3 with an MJPEG cover.
    ffmpeg(['-f', 'lavfi', '-i', 'color=c=blue:size=64x64', '-frames:v', '1', at('cover.jpg')]);
    ffmpeg([...tone(2), '-i', at('cover.jpg'), '-map', '0', '-map', '1', '-c:a', 'libmp3lame', '-c:v', 'copy',
      '-disposition:v', 'attached_pic', at('song.mp3')]);
    for (const [n, size] of ['640x480', '480x640', '300x300', '1000x200', '64x48'].entries()) {
      ffmpeg(['-f', 'lavfi', '-i', `testsrc2=size=${size}`, '-frames:v', '1', at(`foto${n}.png`)]);
    }
    ffmpeg([...tone(6, 523), '-c:a', 'flac', at('musica.flac')]);
    // tempo.mov: 0 video, 1 audio, 2 a timecode data stream.
    ffmpeg([...picture('64x48', 1, 5), ...tone(1), ...h264(), '-c:a', 'aac', '-timecode', '00:00:00:00', at('tempo.mov')]);
    // media.mkv: 0 H.264, 1 MJPEG and 2 PNG moving pictures of 5 frames, 3 and 4 attachments.
    writeFileSync(at('carattere.ttf'), FONT);
    ffmpeg([...picture('64x48', 1, 5), ...picture('64x48', 1, 5), ...picture('64x48', 1, 5),
      '-map', '0', '-map', '1', '-map', '2', '-c:v:0', 'libx264', '-c:v:1', 'mjpeg', '-c:v:2', 'png',
      '-attach', at('carattere.ttf'), '-attach', at('carattere.ttf'), '-metadata:s:t', 'mimetype=font/ttf',
      '-metadata:s:t:1', 'filename=../fuori/x\u0001y.ttf', at('media.mkv')]);
    // nome lungo.mkv: 0 H.264, 1 an attachment whose name is too long to be a file's.
    ffmpeg([...picture('64x48', 1, 5), '-c:v', 'libx264', '-attach', at('carattere.ttf'), '-metadata:s:t', 'mimetype=font/ttf',
      '-metadata:s:t', `filename=${LONG_NAME}`, at('nome lungo.mkv')]);
  }, 300_000);

  afterAll(async () => {
    await driver?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it('saves the ticked streams in ticking order, each in its own container', async () => {
    const reports: [number, string | undefined][] = [];
    const outputs = await extractStreams(bridge, { file: at('film.mkv'), streamIndexes: [2, 0, 1], outputDir: at('tracce') }, context(reports));
    expect(outputs).toEqual([
      at('tracce', 'film - sottotitoli 2.srt'),
      at('tracce', 'film - video 0.mp4'),
      at('tracce', 'film - audio 1 fre.m4a'),
    ]);
    expect(outputs.map((path) => codecsOf(path))).toEqual([['subtitle:subrip'], ['video:h264'], ['audio:aac']]);
    expect(durationOf(outputs[1])).toBeCloseTo(2, 0);
    expect(reports.filter(([, message]) => message === 'Traccia 1 di 3').length).toBeGreaterThan(0);
  });

  it('turns MP4 text subtitles into SubRip and saves a cover as a JPEG', async () => {
    const [subs] = await extractStreams(bridge, { file: at('film.mp4'), streamIndexes: [2], outputDir: null }, context());
    expect(subs).toBe(at('film - sottotitoli 2.srt'));
    expect(codecsOf(subs)).toEqual(['subtitle:subrip']);
    const [cover] = await extractStreams(bridge, { file: at('song.mp3'), streamIndexes: [1], outputDir: null }, context());
    expect(cover).toBe(at('song - copertina 1.jpg'));
    expect(ffprobe(cover).streams[0]).toMatchObject({ codec_name: 'mjpeg', width: 64, height: 64 });
  });

  it('a second extraction gets numbered names; a cancelled one keeps the stream it finished', async () => {
    const [again] = await extractStreams(bridge, { file: at('film.mp4'), streamIndexes: [2], outputDir: null }, context());
    expect(again).toBe(at('film - sottotitoli 2 (1).srt'));
    // Cancelled as soon as the first stream is saved: the second run never starts.
    const controller = new AbortController();
    const cancelled = extractStreams(bridge, { file: at('film.mkv'), streamIndexes: [1, 0], outputDir: at('annullata') }, {
      signal: controller.signal,
      onProgress: (fraction) => { if (fraction >= 0.5) controller.abort(); },
    });
    await expect(cancelled).rejects.toBeInstanceOf(CancelError);
    expect(readdirSync(at('annullata'))).toEqual(['film - audio 1 fre.m4a']);
    expect(codecsOf(at('annullata', 'film - audio 1 fre.m4a'))).toEqual(['audio:aac']);
  });

  it('an extraction failing on its second stream keeps the first and leaves nothing of the second', async () => {
    // Matroska takes no data stream: ffmpeg creates the file, then fails on its header.
    const failed = extractStreams(bridge, { file: at('tempo.mov'), streamIndexes: [1, 2], outputDir: at('fallita') }, context());
    await expect(failed).rejects.toThrow(/.+/);
    expect(readdirSync(at('fallita'))).toEqual(['tempo - audio 1.m4a']);
    expect(codecsOf(at('fallita', 'tempo - audio 1.m4a'))).toEqual(['audio:aac']);
  });

  it('saves moving MJPEG and PNG pictures whole, in Matroska', async () => {
    const outputs = await extractStreams(bridge, { file: at('media.mkv'), streamIndexes: [1, 2], outputDir: at('immagini') }, context());
    expect(outputs).toEqual([at('immagini', 'media - video 1.mkv'), at('immagini', 'media - video 2.mkv')]);
    expect(outputs.map((path) => codecsOf(path))).toEqual([['video:mjpeg'], ['video:png']]);
    expect(outputs.map(packetsOf)).toEqual([5, 5]);
  });

  it('saves each attachment as the file it is, under its own name kept inside the folder', async () => {
    const folder = at('allegati', 'qui');
    const outputs = await extractStreams(bridge, { file: at('media.mkv'), streamIndexes: [3, 4], outputDir: folder }, context());
    expect(outputs).toEqual([join(folder, 'carattere.ttf'), join(folder, '.._fuori_x_y.ttf')]);
    for (const path of outputs) expect(readFileSync(path).equals(FONT)).toBe(true);
    expect(readdirSync(at('allegati'))).toEqual(['qui']);
    // Never over an existing file.
    const [again] = await extractStreams(bridge, { file: at('media.mkv'), streamIndexes: [3], outputDir: folder }, context());
    expect(again).toBe(join(folder, 'carattere (1).ttf'));
    expect(readFileSync(again).equals(FONT)).toBe(true);
  });

  it('cuts an attachment name too long for the file system before its extension, leaving room for a number', async () => {
    const folder = at('nomi lunghi');
    const extract = () => extractStreams(bridge, { file: at('nome lungo.mkv'), streamIndexes: [1], outputDir: folder }, context());
    const [first] = await extract();
    const [again] = await extract();
    expect(again).toBe(first.replace(/\.ttf$/, ' (1).ttf'));
    const written = readdirSync(folder, { encoding: 'buffer' }).sort((a, b) => a.length - b.length);
    expect(written.map((raw) => join(folder, new TextDecoder('utf-8', { fatal: true }).decode(raw)))).toEqual([first, again]);
    // 255 bytes less the " (9999)" a numbered name may add, short of it by at most one character.
    expect(written[0].length).toBeLessThanOrEqual(248);
    expect(written[0].length).toBeGreaterThan(244);
    expect(written[1].length).toBe(written[0].length + ' (1)'.length);
    const stem = first.slice(folder.length + 1, -'.ttf'.length);
    expect(LONG_NAME.startsWith(stem)).toBe(true);
    for (const path of [first, again]) expect(readFileSync(path).equals(FONT)).toBe(true);
  });

  const slideshow = (patch: Partial<SlideshowOptions>): SlideshowOptions => ({
    images: [0, 1, 2, 3, 4].map((n) => at(`foto${n}.png`)),
    audio: null, secondsPerImage: 1, fitToAudio: false, width: 320, height: 180, fade: 0.5, output: at('show.mp4'), ...patch,
  });

  it('makes a slideshow of five images fitted to the music', async () => {
    const [output] = await makeSlideshow(bridge, slideshow({ audio: at('musica.flac'), fitToAudio: true }), context());
    const probed = ffprobe(output);
    expect(probed.streams.map((s) => `${s.codec_type}:${s.codec_name}`)).toEqual(['video:h264', 'audio:aac']);
    expect(probed.streams[0]).toMatchObject({ width: 320, height: 180 });
    expect(Number(probed.format.duration)).toBeGreaterThan(5.9);
    expect(Number(probed.format.duration)).toBeLessThan(6.15);
  });

  it.each([
    ['cross-faded', 0.5, 5 * 1 - 4 * 0.5],
    ['cut straight', 0, 5],
  ])('makes a silent slideshow %s, of the computed length, in an odd frame made even', async (_, fade, length) => {
    const [output] = await makeSlideshow(bridge, slideshow({ fade, width: 321, height: 241, output: at(`muto-${fade}.mp4`) }), context());
    const probed = ffprobe(output);
    expect(probed.streams.map((s) => s.codec_type)).toEqual(['video']);
    expect(probed.streams[0]).toMatchObject({ width: 320, height: 240 });
    expect(Math.abs(Number(probed.format.duration) - length)).toBeLessThan(0.1);
  });

  it('fails before writing anything when the fade is not shorter than an image', async () => {
    await expect(makeSlideshow(bridge, slideshow({ secondsPerImage: 0.5, fade: 0.5, output: at('mai.mp4') }), context()))
      .rejects.toThrow('La dissolvenza deve essere più breve della durata di ogni immagine');
    expect(existsSync(at('mai.mp4'))).toBe(false);
  });
});
