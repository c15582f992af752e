// @vitest-environment node
// Audio analysis through the real dispatcher: the spectrum command, the level run and the
// spectrogram run of the real ffmpeg on generated sound.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import { probeFile } from '../services/probe';
import { base64ToBytes } from '../shared/base64';
import { analyzeFile, levelArgs } from '../tools/analyze/audio_analysis';
import { findCutoff } from '../tools/analyze/find_cutoff';
import { readSummaryNumber, LEVEL_PATTERNS } from '../tools/analyze/summary_numbers';
import { DriverTransport, driverBuilt } from '../test/driver_transport';

let folder: string;
let temp: string;
let transport: DriverTransport;
let bridge: SystemBridge;

function ffmpeg(...args: string[]): void {
  execFileSync('ffmpeg', ['-hide_banner', '-v', 'error', '-y', ...args]);
}

/** Five seconds of white noise at the rate, through `filter` when given, into `name`. */
function noise(name: string, rate: number, filter?: string, codec: string[] = []): string {
  const path = join(folder, name);
  ffmpeg('-f', 'lavfi', '-i', `anoisesrc=d=5:c=white:r=${rate}:a=0.3:seed=7`,
    ...(filter ? ['-af', filter] : []), ...codec, path);
  return path;
}

/** A brick-wall low-pass at `hz`: a long FIR with a deep stop band. */
const brickWall = (hz: number) => `firequalizer=gain='if(lt(f,${hz}),0,-200)':delay=0.05:wfunc=nuttall`;

const pngSize = (dataUrl: string) => {
  const bytes = base64ToBytes(dataUrl.slice(dataUrl.indexOf(',') + 1));
  const view = new DataView(bytes.buffer, bytes.byteOffset);
  return { signature: [...bytes.subarray(1, 4)].map((c) => String.fromCharCode(c)).join(''),
    width: view.getUint32(16), height: view.getUint32(20) };
};

/** The picture's pixels as RGB bytes, decoded by ffmpeg. */
function pixels(dataUrl: string, name: string): Buffer {
  const png = join(folder, name);
  writeFileSync(png, base64ToBytes(dataUrl.slice(dataUrl.indexOf(',') + 1)));
  return execFileSync('ffmpeg', ['-v', 'error', '-i', png, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
    { maxBuffer: 64 << 20 });
}

const leftovers = () => readdirSync(temp).filter((name) => name.startsWith('morfanto-spec-'));

describe.skipIf(!driverBuilt)('audio analysis through the real core', { timeout: 300_000 }, () => {
  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), 'morfanto-ui-analysis-'));
    temp = join(folder, 'tmp');
    mkdirSync(temp);
    transport = new DriverTransport({ TMPDIR: temp });
    bridge = createSystemBridge(transport);
  });

  afterAll(async () => {
    await transport.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('finds no wall in white noise at 44.1 kHz and judges its FLAC a real lossless file', async () => {
    const path = noise('rumore.flac', 44100, undefined, ['-sample_fmt', 's16']);
    const analysis = await analyzeFile(bridge, path);
    expect(analysis).toMatchObject({
      name: 'rumore.flac', codec: 'flac', lossless: true, sampleRate: 44100, channels: 1, bitDepth: 16,
      verdict: 'ok', estimate: 'Spettro completo (qualità CD o superiore)',
      verdictText: 'Lo spettro arriva fino in cima: compatibile con un vero file lossless.',
    });
    expect(analysis.cutoffHz).toBeGreaterThan(21000);
    expect(findCutoff(await bridge.spectrum(path, 0), 44100).wall).toBeNull();
    expect(pngSize(analysis.spectrogram)).toEqual({ signature: 'PNG', width: 1564, height: 668 });
    expect(leftovers()).toEqual([]);
  });

  it.each([
    [16000, 'bad', 'Simile a MP3 128 kbps'],
    [19000, 'bad', 'Simile a MP3 192 kbps / V2'],
  ])('finds the brick wall of noise low-passed at %i Hz and calls its FLAC fake lossless', async (hz, level, estimate) => {
    const path = noise(`taglio ${hz}.flac`, 44100, brickWall(hz));
    const { cutoff, wall } = findCutoff(await bridge.spectrum(path, 0), 44100);
    expect(Math.abs(cutoff - hz)).toBeLessThan(400);
    expect(Math.abs(wall! - hz)).toBeLessThan(400);
    const analysis = await analyzeFile(bridge, path);
    expect(analysis).toMatchObject({ verdict: level, estimate, cutoffHz: cutoff });
    expect(analysis.verdictText).toMatch(
      /^Probabile falso lossless: il formato è FLAC, ma le frequenze si fermano a 1\d\.\d kHz\. È stato ricavato da un file compresso\.$/,
    );
  });

  it('calls a 96 kHz file whose content stops at 22 kHz fake hi-res, resampled from CD quality', async () => {
    const path = noise('hires.flac', 96000, brickWall(22000), ['-sample_fmt', 's32']);
    const analysis = await analyzeFile(bridge, path);
    expect(analysis).toMatchObject({ sampleRate: 96000, verdict: 'bad', estimate: 'Qualità CD ricampionata' });
    const top = /si ferma a (\d+\.\d) kHz/.exec(analysis.verdictText)?.[1];
    expect(Number(top)).toBeGreaterThan(21.5);
    expect(Number(top)).toBeLessThan(22.5);
    expect(analysis.verdictText).toBe(
      `Falso hi-res: file a 96 kHz ma il contenuto si ferma a ${top} kHz. È stato ricampionato da qualità CD (44,1/48 kHz).`,
    );
  });

  it('judges an MP3 at 128 kbps decoded into FLAC fake lossless', async () => {
    const source = noise('originale.wav', 44100, undefined, ['-ac', '2']);
    const mp3 = join(folder, 'compresso.mp3');
    ffmpeg('-i', source, '-c:a', 'libmp3lame', '-b:a', '128k', mp3);
    const flac = join(folder, 'ricavato.flac');
    ffmpeg('-i', mp3, flac);
    const analysis = await analyzeFile(bridge, flac);
    expect(analysis).toMatchObject({ verdict: 'bad', estimate: 'Simile a MP3 128 kbps' });
    expect(analysis.cutoffHz).toBeLessThan(17300);
    expect(analysis.verdictText).toMatch(/^Probabile falso lossless: il formato è FLAC, ma le frequenze si fermano a /);
    const mp3Analysis = await analyzeFile(bridge, mp3);
    expect(mp3Analysis).toMatchObject({ codec: 'mp3', lossless: false, bitRate: 128000 });
    expect(mp3Analysis.bitDepth).toBeUndefined();
  });

  it('treats silence as a full spectrum without a wall and reads its levels as minus infinity', async () => {
    const path = join(folder, 'silenzio.flac');
    ffmpeg('-f', 'lavfi', '-i', 'anullsrc=r=44100:cl=stereo', '-t', '3', path);
    const analysis = await analyzeFile(bridge, path);
    expect(analysis).toMatchObject({ verdict: 'ok', channels: 2, peakDb: -Infinity, clippedSamples: 0 });
    expect(analysis.cutoffHz).toBeGreaterThan(22000);
    expect(analysis.truePeakDb).toBe(-Infinity);
  });

  it('reads peak, RMS, loudness and true peak of a −6 dBFS sine as ffmpeg prints them', async () => {
    const path = join(folder, 'seno.wav');
    ffmpeg('-f', 'lavfi', '-i', 'aevalsrc=0.5*sin(2*PI*997*t)|0.5*sin(2*PI*997*t):s=48000:d=8', path);
    const analysis = await analyzeFile(bridge, path);
    expect(analysis.peakDb).toBeCloseTo(-6.02, 1);
    expect(analysis.rmsDb).toBeCloseTo(-9.03, 1);
    expect(analysis.truePeakDb).toBeCloseTo(-6.0, 0);
    expect(analysis.clippedSamples).toBe(0);
    // The loudness ffmpeg itself prints for the same file, read from its own summary.
    const summary = execFileSync('sh', ['-c', `ffmpeg -hide_banner -nostats -i "$0" -af ebur128 -f null - 2>&1 | sed -n '/Summary:/,$p'`, path],
      { encoding: 'utf8' });
    expect(analysis.lufs).toBe(readSummaryNumber(LEVEL_PATTERNS.lufs, summary));
    expect(analysis.lra).toBe(readSummaryNumber(LEVEL_PATTERNS.lra, summary));
    expect(analysis.lufs).toBeGreaterThan(-10);
    expect(analysis.lufs).toBeLessThan(-5);
  });

  it('the level run prints its summaries once, without per-frame lines', async () => {
    const path = join(folder, 'breve.wav');
    ffmpeg('-f', 'lavfi', '-i', 'sine=f=440:r=44100:d=3', path);
    const text = await bridge.ffmpegText(levelArgs(path, 0));
    expect(text.match(/I:\s*-?[\d.]+ LUFS/g)).toHaveLength(1);
    expect(text).toContain('Peak count:');
  });

  it('fails with "Il file non contiene audio" for a video without sound, and with the first failing step for a non-media file', async () => {
    const video = join(folder, 'muto.mkv');
    ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=64x48:rate=5:duration=1', '-c:v', 'ffv1', video);
    await expect(analyzeFile(bridge, video)).rejects.toThrow(/^Il file non contiene audio$/);
    const text = join(folder, 'finto.mp4');
    execFileSync('sh', ['-c', 'echo "non audio" > "$0"', text]);
    await expect(analyzeFile(bridge, text)).rejects.toThrow(/^FFmpeg non riesce a leggere questo file/);
    // The prober takes text named .flac for a FLAC stream: the spectrum's failure is reported,
    // the first of the three runs in order.
    const named = join(folder, 'finto.flac');
    execFileSync('sh', ['-c', 'echo "non audio" > "$0"', named]);
    await expect(analyzeFile(bridge, named)).rejects.toThrow(/^FFmpeg: /);
    expect(leftovers()).toEqual([]);
  });

  it('draws a recording longer than one piece in pieces joined under the legend of the whole recording', async () => {
    // 10 s of silence, then 10 s of noise, at 8 kHz mono: 640 kB of samples, so a bound of
    // 200 kB per run gives four pieces of 5 s.
    const path = join(folder, 'lungo.wav');
    ffmpeg('-f', 'lavfi', '-t', '10', '-i', 'anullsrc=r=8000:cl=mono',
      '-f', 'lavfi', '-i', 'anoisesrc=d=10:c=white:r=8000:a=0.3:seed=7',
      '-filter_complex', '[0][1]concat=n=2:v=0:a=1', path);
    const runs: string[][] = [];
    const counting: SystemBridge = {
      ...bridge,
      ffmpeg: (args, options) => {
        runs.push(args);
        return bridge.ffmpeg(args, options);
      },
    };
    const pieced = await analyzeFile(counting, path, { pieceBytes: 200_000 });
    // Four pieces, the legend, the time labels and the join.
    expect(runs.filter((args) => args.includes('-ss')).map((args) => args[args.indexOf('-ss') + 1]))
      .toEqual(['0.000', '5.000', '10.000', '15.000']);
    expect(runs).toHaveLength(7);
    expect(pngSize(pieced.spectrogram)).toEqual({ signature: 'PNG', width: 1564, height: 668 });
    expect(pieced.spectrogramNote).toBeUndefined();
    expect(leftovers()).toEqual([]);

    // The same picture as one run over the whole file draws: the legend with the time labels of
    // the whole 20 s, silence on the left half, noise on the right.
    const whole = await analyzeFile(bridge, path);
    const [joined, single] = [pixels(pieced.spectrogram, 'diviso.png'), pixels(whole.spectrogram, 'intero.png')];
    let largest = 0;
    let total = 0;
    joined.forEach((value, at) => {
      const difference = Math.abs(value - single[at]);
      largest = Math.max(largest, difference);
      total += difference;
    });
    expect(largest).toBeLessThanOrEqual(8);
    expect(total / joined.length).toBeLessThan(0.05);
    const brightness = (x0: number, x1: number) => {
      let sum = 0;
      for (let y = 100; y < 560; y += 1) for (let x = x0; x < x1; x += 1) sum += joined[(y * 1564 + x) * 3];
      return sum / ((x1 - x0) * 460);
    };
    expect(brightness(200, 740)).toBe(0);
    expect(brightness(840, 1380)).toBeGreaterThan(40);
  });

  it('draws the whole of a VBR MP3 whose probed duration falls short, in one run and in pieces', async () => {
    // 3 s of loud noise, 47 s of silence, 10 s of a 1 kHz tone, without a Xing header: the
    // prober estimates the duration from the bit rate of the noise's frames.
    const path = join(folder, 'vbr senza xing.mp3');
    ffmpeg('-f', 'lavfi', '-i', 'anoisesrc=d=3:a=0.8:r=44100,aformat=channel_layouts=stereo',
      '-f', 'lavfi', '-i', 'anullsrc=r=44100:cl=stereo:d=47',
      '-f', 'lavfi', '-i', 'sine=f=1000:r=44100:d=10,aformat=channel_layouts=stereo',
      '-filter_complex', '[0][1][2]concat=n=3:v=0:a=1', '-c:a', 'libmp3lame', '-q:a', '0', '-write_xing', '0', path);
    expect((await probeFile(bridge, path)).duration).toBeLessThan(30);

    // One run (the bound holds 760 s), and pieces of at most 5.7 s.
    for (const options of [{}, { pieceBytes: 2_000_000 }]) {
      const analysis = await analyzeFile(bridge, path, options);
      expect(analysis.spectrogramNote).toBeUndefined();
      const picture = pixels(analysis.spectrogram, 'vbr.png');
      const brightness = (x0: number, x1: number) => {
        let sum = 0;
        for (let y = 100; y < 560; y += 1) for (let x = x0; x < x1; x += 1) sum += picture[(y * 1564 + x) * 3];
        return sum / ((x1 - x0) * 460);
      };
      // The drawn area spans x 141 to 1422 for the 60 s: the noise in its first twentieth, the
      // tone in its last sixth, silence between.
      expect(brightness(145, 195), JSON.stringify(options)).toBeGreaterThan(40);
      expect(brightness(215, 1190), JSON.stringify(options)).toBe(0);
      expect(brightness(1230, 1415), JSON.stringify(options)).toBeGreaterThan(20);
    }
    expect(leftovers()).toEqual([]);
  });

  it('removes the spectrogram folder when the spectrogram run fails', async () => {
    const path = noise('breve.flac', 44100);
    const made: string[] = [];
    const failing: SystemBridge = {
      ...bridge,
      tempDir: async (prefix) => {
        const made_ = await bridge.tempDir(prefix);
        made.push(made_);
        return made_;
      },
      ffmpeg: async (args) => {
        await bridge.ffmpeg(args);
        throw new Error('disco pieno');
      },
    };
    await expect(analyzeFile(failing, path)).rejects.toThrow('disco pieno');
    expect(made).toHaveLength(1);
    expect(made[0].startsWith(join(temp, 'morfanto-spec-'))).toBe(true);
    expect(existsSync(made[0])).toBe(false);
    expect(leftovers()).toEqual([]);
  });
});
