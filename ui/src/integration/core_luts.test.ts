// @vitest-environment node
// The LUT tool's engines through the real dispatcher: ".cube" files read back by the media
// library's own reader and applied by ffmpeg, and HALD images written and read by the core and
// graded by ImageMagick.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSystemBridge, type SystemBridge } from '../bridge/system_bridge';
import { DriverTransport, driverBuilt } from '../test/driver_transport';
import { writeCube } from '../tools/lut/cube_writer';
import { luma, rgbToHsl } from '../tools/lut/colour';
import { haldIdentity, lutFromHald, lutFromPresets, PRESET_SIZE_LIMIT } from '../tools/lut/lut_engines';
import { sampleLutGrid } from '../tools/lut/lut_grid';
import { lutPreview } from '../tools/lut/lut_preview';

const CUBE_READ = fileURLToPath(new URL('../../../build/bin/morfanto-cube-read', import.meta.url));

let folder: string;
let transport: DriverTransport;
let bridge: SystemBridge;

/** The table as the media library reads the file. */
function libraryReading(path: string): { size: number; data: number[] } {
  return JSON.parse(execFileSync(CUBE_READ, [path], { encoding: 'utf8' }));
}

/** The data lines of a ".cube" file as rows of numbers. */
function dataRows(path: string): number[][] {
  return readFileSync(path, 'utf8')
    .trimEnd()
    .split('\n')
    .slice(5)
    .map((line) => line.split(' ').map(Number));
}

const WARM_XMP = `<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF><rdf:Description
  crs:Exposure2012="+0.40" crs:Contrast2012="+20" crs:Saturation="-10" crs:SplitToningShadowHue="220"
  crs:SplitToningShadowSaturation="25"><crs:Name><rdf:Alt><rdf:li xml:lang="x-default">Kodak</rdf:li></rdf:Alt></crs:Name>
  </rdf:Description></rdf:RDF></x:xmpmeta>`;
const KODAK_LRTEMPLATE = `s = { title = ZSTR "$$$/Presets/K=Kodak", value = { settings = {
  ToneCurvePV2012 = { 0, 20, 128, 140, 255, 255, }, Vibrance = 30, }, }, }`;

describe.skipIf(!driverBuilt)('LUT engines through the real core', () => {
  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), 'morfanto-ui-luts-'));
    transport = new DriverTransport();
    bridge = createSystemBridge(transport);
  });

  afterAll(async () => {
    await transport.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('converts each preset of a drop; broken and oversized files get their error and the rest go on', async () => {
    const presets = join(folder, 'preset');
    const outputs = join(folder, 'tabelle');
    execFileSync('mkdir', ['-p', presets]);
    const paths = ['caldo.xmp', 'rotto.xmp', 'kodak.lrtemplate', 'enorme.xmp'].map((name) => join(presets, name));
    writeFileSync(paths[0], WARM_XMP);
    writeFileSync(paths[1], Buffer.from([0x3c, 0x78, 0xff, 0xfe, 0x3e]));
    writeFileSync(paths[2], KODAK_LRTEMPLATE);
    writeFileSync(paths[3], Buffer.alloc(PRESET_SIZE_LIMIT + 1, 0x20));

    const results = await lutFromPresets(bridge, paths, 17, outputs);
    expect(results.map((result) => [result.name, result.output, result.error])).toEqual([
      ['Kodak', join(outputs, 'Kodak.cube'), undefined],
      ['rotto.xmp', undefined, `${paths[1]}: stream did not contain valid UTF-8`],
      ['Kodak', join(outputs, 'Kodak (1).cube'), undefined],
      ['enorme.xmp', undefined, `${paths[3]}: il file è troppo grande per un preset (16.0 MB, al massimo 16.0 MB)`],
    ]);
    expect(results[0].applied).toEqual([
      'Esposizione',
      'Contrasto',
      'Saturazione',
      'Color grading / viraggio diviso',
    ]);
    expect(results[2].applied).toEqual(['Curva di viraggio', 'Vividezza']);

    // The media library reads back exactly the numbers written, in the same order.
    for (const output of [results[0].output!, results[2].output!]) {
      const reading = libraryReading(output);
      expect(reading.size).toBe(17);
      // Both sides as the 32-bit floats they stand for (the reader prints each one's shortest form).
      expect(reading.data.map(Math.fround)).toEqual(dataRows(output).flat().map(Math.fround));
    }
  });

  it('lifts the shadows of near-black colours without blowing them up, in the table and its preview', async () => {
    const preset = join(folder, 'ombre.xmp');
    writeFileSync(preset, '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF><rdf:Description crs:Shadows2012="+30"/></rdf:RDF></x:xmpmeta>');
    const [result] = await lutFromPresets(bridge, [preset], 33, join(folder, 'ombre'));
    const { size, data } = libraryReading(result.output!);
    expect(size).toBe(33);
    const entry = (r: number, g: number, b: number) => {
      const at = ((b * 33 + g) * 33 + r) * 3;
      return data.slice(at, at + 3);
    };
    const hue = (colour: number[]) => {
      const hsl = new Float64Array(3);
      rgbToHsl(colour[0], colour[1], colour[2], hsl);
      return hsl[0];
    };
    // Black goes to the grey the shadows lift it to; 1/32 of blue, red or green stays near it.
    const black = entry(0, 0, 0);
    expect(black.map((value) => value.toFixed(6))).toEqual(['0.135000', '0.135000', '0.135000']);
    for (const [r, g, b, expectedHue] of [[0, 0, 1, 240], [1, 0, 0, 0], [0, 1, 0, 120]]) {
      const colour = entry(r, g, b);
      expect(Math.abs(hue(colour) - expectedHue)).toBeLessThan(0.5);
      expect(Math.max(...colour)).toBeLessThan(0.2);
      expect(luma(colour[0], colour[1], colour[2])).toBeGreaterThan(black[0]);
    }

    // The preview grades with the file written: near-black blue, red and green bands.
    const sample = join(folder, 'quasi nero.png');
    execFileSync('convert', ['-size', '16x16', 'xc:#000008', 'xc:#080000', 'xc:#000800', '+append', sample]);
    const preview = await lutPreview(bridge, sample, result.output!);
    const after = join(folder, 'quasi nero dopo.jpg');
    writeFileSync(after, Buffer.from(preview.after.split(',')[1], 'base64'));
    const pixels = execFileSync('ffmpeg', ['-hide_banner', '-v', 'error', '-i', after, '-f', 'rawvideo',
      '-pix_fmt', 'rgb24', '-']);
    expect(pixels).toHaveLength(48 * 16 * 3);
    const pixel = (x: number) => [...pixels.subarray((8 * 48 + x) * 3, (8 * 48 + x) * 3 + 3)];
    // The model gives (0.1324, 0.1324, 0.1952), (0.1902, 0.1274, 0.1274) and (0.1095, 0.1723, 0.1095).
    const expected = [[34, 34, 50], [48, 32, 32], [28, 44, 28]];
    [8, 24, 40].forEach((x, band) => {
      pixel(x).forEach((value, at) => expect(Math.abs(value - expected[band][at])).toBeLessThanOrEqual(4));
    });
  });

  it('writes a table that ffmpeg applies with red fastest', async () => {
    // Red from inverted blue, green from red, blue from green: every channel and axis is told apart.
    const grid = sampleLutGrid((r, g, b, out) => {
      out[0] = 1 - b;
      out[1] = r;
      out[2] = g;
    }, 17);
    const cube = join(folder, 'scambio.cube');
    writeFileSync(cube, writeCube(grid, 17, 'scambio'));
    const pixels = execFileSync('ffmpeg', ['-hide_banner', '-v', 'error', '-f', 'lavfi', '-i',
      'color=c=0x204060:s=8x8,format=rgb24', '-frames:v', '1', '-vf', `lut3d=file=${cube}`, '-f', 'rawvideo',
      '-pix_fmt', 'rgb24', '-']);
    expect(pixels).toHaveLength(8 * 8 * 3);
    const [red, green, blue] = pixels;
    expect(Math.abs(red - (255 - 0x60))).toBeLessThanOrEqual(1);
    expect(Math.abs(green - 0x20)).toBeLessThanOrEqual(1);
    expect(Math.abs(blue - 0x40)).toBeLessThanOrEqual(1);
  });

  it('reads an untouched identity HALD image back into the identity table', async () => {
    const hald = join(folder, 'hald', 'Morfanto HALD.png');
    expect(await haldIdentity(bridge, hald)).toBe(hald);
    const output = await lutFromHald(bridge, hald, 33, join(folder, 'hald', 'LUT.cube'));
    expect(output).toBe(join(folder, 'hald', 'LUT.cube'));
    expect(readFileSync(output, 'utf8').split('\n')[0]).toBe('TITLE "Morfanto HALD"');
    const rows = dataRows(output);
    expect(rows).toHaveLength(33 ** 3);
    let worst = 0;
    rows.forEach(([r, g, b], at) => {
      const expected = [at % 33, Math.floor(at / 33) % 33, Math.floor(at / 33 ** 2)].map((i) => i / 32);
      worst = Math.max(worst, Math.abs(r - expected[0]), Math.abs(g - expected[1]), Math.abs(b - expected[2]));
    });
    expect(worst).toBeLessThan(1e-5);
  });

  it('reads a HALD image negated by ImageMagick into the negating table', async () => {
    const hald = join(folder, 'negata', 'Morfanto HALD.png');
    await haldIdentity(bridge, hald);
    const graded = join(folder, 'negata', 'Morfanto HALD - Negativo.png');
    execFileSync('convert', [hald, '-negate', graded]);
    const output = await lutFromHald(bridge, graded, 17, join(folder, 'negata', 'Negativo.cube'));
    let worst = 0;
    dataRows(output).forEach(([r, g, b], at) => {
      const expected = [at % 17, Math.floor(at / 17) % 17, Math.floor(at / 17 ** 2)].map((i) => 1 - i / 16);
      worst = Math.max(worst, Math.abs(r - expected[0]), Math.abs(g - expected[1]), Math.abs(b - expected[2]));
    });
    expect(worst).toBeLessThan(1e-5);
    // The file already there is kept: the next table gets the next free name.
    expect(await lutFromHald(bridge, graded, 17, output)).toBe(join(folder, 'negata', 'Negativo (1).cube'));
  });

  it('passes the core\'s refusal of an image that is no HALD, and refuses a single pixel', async () => {
    const wide = join(folder, 'larga.png');
    execFileSync('ffmpeg', ['-hide_banner', '-v', 'error', '-y', '-f', 'lavfi', '-i', 'color=c=red:s=512x400',
      '-frames:v', '1', wide]);
    await expect(lutFromHald(bridge, wide, 33, join(folder, 'x.cube'))).rejects.toThrow(
      "L'immagine deve essere quadrata (è 512×400): esportala senza ritagliare né ridimensionare",
    );
    const dot = join(folder, 'punto.png');
    execFileSync('convert', ['-size', '1x1', 'xc:red', dot]);
    await expect(lutFromHald(bridge, dot, 33, join(folder, 'y.cube'))).rejects.toThrow(
      "L'immagine è troppo piccola per una HALD: esportala a dimensione originale (512×512)",
    );
  });
});
