// @vitest-environment node
// PDF pages exported with the real pdf.js, drawn on a real canvas, written and converted by the
// real core; the images are read back with ffmpeg.
import { createCanvas } from '@napi-rs/canvas';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSystemBridge } from '../bridge/system_bridge';
import { createJobQueue } from '../queue/job_queue';
import { createDataFiles } from '../services/data_files';
import { pendingEngines } from '../services/engines';
import { createServiceLayer } from '../services/service_layer';
import { DriverTransport, driverBuilt } from '../test/driver_transport';
import { caps as linuxCaps } from '../test/linux_caps';
import { linearSrgbProfile, srgbEncoded } from '../test/icc_profile';
import { QUADRANT_COLOURS, quadrantsJp2 } from '../test/jpx_image';
import { makePdf, type TestAnnotation, type TestFont, type TestImage, type TestPage, type TextRun } from '../test/pdf_maker';
import { setNodeRendererFiles } from '../test/pdf_renderer';
import { conversionEngines } from '../tools/convert/conversion_engines';
import { BAND_PIXELS, exportPdfPages, type PdfServices } from '../tools/pdf/export_pdf_pages';
import type { CanvasMaker } from '../tools/pdf/page_canvas';
import { defaultPdfSettings, type PdfExportSettings } from '../tools/pdf/pdf_settings';
import { ANNOTATION_MODE, openPdf } from '../tools/pdf/pdf_document';
import { rendererFiles, setRendererFiles, type RendererFiles } from '../tools/pdf/renderer_files';

setNodeRendererFiles();

let folder: string;
let temp: string;
let transport: DriverTransport;
let services: PdfServices;

const A4: TestPage = { width: 595.28, height: 841.89, colour: [1, 0, 0], text: 'Pagina uno' };
const LETTER: TestPage = { width: 612, height: 792, colour: [0, 0, 1], text: 'Pagina due' };
const STRIP: TestPage = { width: 200, height: 100, colour: [0, 0.5, 0] };

/** A canvas like the web view's; `encodes` lists the types it can make (PNG always). */
function nodeCanvas(encodes: string[] = ['image/png', 'image/jpeg', 'image/webp']): CanvasMaker {
  return (width, height) => {
    const canvas = createCanvas(width, height);
    return {
      context: canvas.getContext('2d') as unknown as CanvasRenderingContext2D,
      async encode(type, quality) {
        const made = encodes.includes(type) ? type : 'image/png';
        const bytes =
          made === 'image/jpeg' ? await canvas.encode('jpeg', quality * 100)
          : made === 'image/webp' ? await canvas.encode('webp', quality * 100)
          : await canvas.encode('png');
        return { type: made, bytes: new Uint8Array(bytes) };
      },
      release: () => undefined,
    };
  };
}

function writePdf(name: string, pages: TestPage[], encrypted = false): string {
  const path = join(folder, name);
  writeFileSync(path, makePdf(pages, { encrypted }));
  return path;
}

function sizeOf(path: string): [number, number] {
  const text = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries',
    'stream=width,height', '-of', 'csv=p=0', path], { encoding: 'utf8' });
  const [width, height] = text.trim().split(',').map(Number);
  return [width, height];
}

/** The RGBA of one pixel as ffmpeg decodes the file. */
function pixelAt(path: string, x: number, y: number): number[] {
  const raw = execFileSync('ffmpeg', ['-v', 'error', '-i', path, '-vf', `format=rgba,crop=1:1:${x}:${y}`,
    '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgba', '-']);
  return [...raw.subarray(0, 4)];
}

/** A JPEG of a detailed picture, as a photograph's colours vary from pixel to pixel. */
function photo(width: number, height: number): Uint8Array {
  return new Uint8Array(execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', `testsrc2=s=${width}x${height}`,
    '-frames:v', '1', '-q:v', '3', '-c:v', 'mjpeg', '-f', 'image2', '-']));
}

function expectClose(actual: number[], expected: number[], tolerance = 6): void {
  actual.forEach((value, at) => expect(Math.abs(value - expected[at])).toBeLessThanOrEqual(tolerance));
}

async function run(pdf: string, settings: Partial<PdfExportSettings>, canvas = nodeCanvas()) {
  const reports: [number, string | undefined][] = [];
  const outputs = await exportPdfPages(services, canvas, pdf, { ...defaultPdfSettings, ...settings },
    (fraction, message) => reports.push([fraction, message]));
  return { outputs, reports };
}

const leftovers = () => readdirSync(temp).filter((name) => name.startsWith('morfanto-pdf-'));

describe.skipIf(!driverBuilt)('PDF pages through the real core', () => {
  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), 'morfanto-ui-pdf-'));
    temp = join(folder, 'tmp');
    mkdirSync(temp);
    transport = new DriverTransport({ TMPDIR: temp });
    const bridge = createSystemBridge(transport);
    services = createServiceLayer({
      bridge: () => bridge,
      dialogs: () => transport,
      queue: createJobQueue(() => 0),
      caps: () => Promise.resolve(linuxCaps),
      engines: { ...pendingEngines, ...conversionEngines(() => bridge) },
      dataFiles: createDataFiles(() => bridge),
    });
  });

  afterAll(async () => {
    await transport.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it.each([
    [72, [[596, 842], [612, 792], [200, 100]]],
    [150, [[1241, 1754], [1275, 1650], [417, 209]]],
    [300, [[2481, 3508], [2550, 3300], [834, 417]]],
  ])('at %i DPI every page becomes a PNG of its size, painted on white', async (resolution, sizes) => {
    const pdf = writePdf(`misure ${resolution}.pdf`, [A4, LETTER, STRIP]);
    const out = join(folder, `uscita ${resolution}`);
    const { outputs, reports } = await run(pdf, { resolution, destination: out });

    const pages = join(out, `misure ${resolution} - pagine`);
    expect(outputs).toEqual([pages]);
    expect(readdirSync(pages).sort()).toEqual([1, 2, 3].map((n) => `misure ${resolution}_pagina_${n}.png`));
    expect(reports).toEqual([[1 / 3, 'Pagina 1 di 3'], [2 / 3, 'Pagina 2 di 3'], [1, 'Pagina 3 di 3']]);
    const colours = [[255, 0, 0, 255], [0, 0, 255, 255], [0, 128, 0, 255]];
    sizes.forEach(([width, height], at) => {
      const image = join(pages, `misure ${resolution}_pagina_${at + 1}.png`);
      expect(sizeOf(image)).toEqual([width, height]);
      expectClose(pixelAt(image, 2, 2), colours[at]);
      expectClose(pixelAt(image, width - 3, height - 3), [255, 255, 255, 255], 0);
    });
  });

  it('JPEG pages are opaque on white and follow the quality', async () => {
    const pdf = writePdf('foto.pdf', [A4]);
    const small = (await run(pdf, { format: 'jpg', quality: 30 })).outputs[0];
    const large = (await run(pdf, { format: 'jpg', quality: 100 })).outputs[0];
    expect(large).toBe(join(folder, 'foto - pagine (1)'));
    const image = join(small, 'foto_pagina_1.jpg');
    expect([...readFileSync(image).subarray(0, 3)]).toEqual([0xff, 0xd8, 0xff]);
    expect(sizeOf(image)).toEqual([1241, 1754]);
    expectClose(pixelAt(image, 1200, 1700), [255, 255, 255, 255], 2);
    expectClose(pixelAt(image, 20, 20), [255, 0, 0, 255], 12);
    expect(readFileSync(image).length).toBeLessThan(readFileSync(join(large, 'foto_pagina_1.jpg')).length);
  });

  it.each([
    ['a canvas that encodes WebP', ['image/png', 'image/webp']],
    ['a canvas that gives PNG for WebP, through the core', ['image/png']],
  ])('WebP pages from %s', async (_, encodes) => {
    const pdf = writePdf(`web ${encodes.length}.pdf`, [LETTER, STRIP]);
    const { outputs } = await run(pdf, { format: 'webp', resolution: 100 }, nodeCanvas(encodes));
    const first = join(outputs[0], `web ${encodes.length}_pagina_1.webp`);
    const bytes = readFileSync(first);
    expect(bytes.subarray(0, 4).toString('latin1')).toBe('RIFF');
    expect(bytes.subarray(8, 12).toString('latin1')).toBe('WEBP');
    expect(sizeOf(first)).toEqual([850, 1100]);
    expectClose(pixelAt(first, 840, 1090), [255, 255, 255, 255], 3);
    expectClose(pixelAt(first, 10, 10), [0, 0, 255, 255], 20);
    expect(sizeOf(join(outputs[0], `web ${encodes.length}_pagina_2.webp`))).toEqual([278, 139]);
    expect(leftovers()).toEqual([]);
  });

  it('a failed conversion of the PNG fallback fails the job and leaves no temporary folder', async () => {
    const pdf = writePdf('rotto.pdf', [STRIP, STRIP]);
    const garbage: CanvasMaker = (width, height) => ({
      ...nodeCanvas(['image/png'])(width, height)!,
      encode: () => Promise.resolve({ type: 'image/png', bytes: new TextEncoder().encode('non è un PNG') }),
    });
    await expect(run(pdf, { format: 'webp' }, garbage)).rejects.toThrow(/\S/);
    expect(leftovers()).toEqual([]);
    expect(readdirSync(join(folder, 'rotto - pagine'))).toEqual([]);
  });

  it('an encoder that gives nothing fails with "Rendering non riuscito"', async () => {
    const pdf = writePdf('vuoto.pdf', [STRIP]);
    const silent: CanvasMaker = (width, height) => ({
      ...nodeCanvas()(width, height)!,
      encode: () => Promise.resolve(null),
    });
    await expect(run(pdf, {}, silent)).rejects.toThrow('Rendering non riuscito');
  });

  it.each([
    ['2-', [2, 3]],
    ['3, 1', [1, 3]],
    ['-1', [1]],
  ])('the page text %j writes only those pages', async (pages, written) => {
    const pdf = writePdf(`scelte ${written.join('')}.pdf`, [STRIP, STRIP, STRIP]);
    const { outputs, reports } = await run(pdf, { pages, resolution: 72 });
    expect(readdirSync(outputs[0]).sort()).toEqual(written.map((n) => `scelte ${written.join('')}_pagina_${n}.png`));
    expect(reports.at(-1)).toEqual([1, `Pagina ${written.length} di ${written.length}`]);
  });

  it.each([
    ['an out-of-range page text', 'fuori.pdf', () => makePdf([STRIP, STRIP]), '5, 7-9', "Nessuna pagina valida nell'intervallo indicato"],
    ['a damaged file', 'danneggiato.pdf', () => new TextEncoder().encode('%PDF-1.4\nnon un documento\n'), '', /^Il PDF è danneggiato o non è un PDF valido/],
    ['an encrypted file', 'cifrato.pdf', () => makePdf([STRIP], { encrypted: true }), '', 'Il PDF è protetto da password: impossibile aprirlo'],
  ])('%s fails before any folder is made', async (_, name, bytes, pages, message) => {
    const pdf = join(folder, name);
    writeFileSync(pdf, bytes());
    await expect(run(pdf, { pages })).rejects.toThrow(message);
    expect(existsSync(join(folder, name.replace('.pdf', ' - pagine')))).toBe(false);
  });

  it('a missing PDF fails with the core text naming the path', async () => {
    const pdf = join(folder, 'assente.pdf');
    await expect(run(pdf, {})).rejects.toThrow(`${pdf}: No such file or directory (os error 2)`);
  });

  it('an A3 page at 600 DPI becomes an image of its whole size', async () => {
    const pdf = writePdf('tavola A3.pdf', [{ width: 841.89, height: 1190.55, colour: [1, 0, 0] }]);
    const { outputs } = await run(pdf, { resolution: 600 });
    const image = join(outputs[0], 'tavola A3_pagina_1.png');
    expect(sizeOf(image)).toEqual([7016, 9922]);
    // The red quarter ends at 3508 × 4961 pixels, inside the second band (from 2850 to 5700).
    const band = Math.floor(BAND_PIXELS / 7016);
    expect(band).toBeLessThan(4961);
    const red = [255, 0, 0, 255];
    const white = [255, 255, 255, 255];
    const pixels = [[10, band - 1, red], [10, band, red], [3506, 4959, red], [3510, 4959, white],
      [3506, 4963, white], [10, 2 * band, white], [7015, 9921, white]] as const;
    const rgba = execFileSync('ffmpeg', ['-v', 'error', '-i', image, '-f', 'rawvideo', '-pix_fmt', 'rgba', '-'],
      { maxBuffer: 7016 * 9922 * 4 });
    for (const [x, y, colour] of pixels) {
      const at = (y * 7016 + x) * 4;
      expect([...rgba.subarray(at, at + 4)], `${x}, ${y}`).toEqual(colour);
    }
  });

  it('a page drawn in bands is the page drawn at once, around every band edge: text, a gradient and a soft mask across it', async () => {
    // 2000 pixels wide at 600 DPI: bands of 10000 rows, and one edge on a page of 10500.
    const [width, height] = [240, 1260];
    const [columns, rows] = [2000, 10500];
    const scale = 600 / 72;
    const band = Math.floor(BAND_PIXELS / columns);
    const edges = Array.from({ length: Math.ceil(rows / band) - 1 }, (_, at) => (at + 1) * band);
    expect(edges.length).toBeGreaterThan(0);
    const photoJpeg = photo(120, 40);
    const page: TestPage = { width, height, colour: [1, 1, 1], runs: [], paints: [] };
    for (const edge of edges) {
      // The edge's height in points from the bottom; each thing spans a few rows either side.
      const y = height - edge / scale;
      page.runs!.push({ font: 'Helvetica', size: 24, x: 4, y: y - 8, text: 'AgWy' });
      page.paints!.push(
        { kind: 'gradient', at: [70, y - 10, 50, 20], from: y - 1, to: y + 1, colours: [[1, 0, 0], [0, 0, 1]] },
        { kind: 'masked image', from: y - 1.5, to: y + 1.5,
          image: { width: 120, height: 40, bytes: photoJpeg, filter: 'DCTDecode', colourSpace: 'DeviceRGB', at: [130, y - 10, 100, 20] } },
      );
    }
    const bytes = makePdf([page]);
    const pdf = join(folder, 'bande.pdf');
    writeFileSync(pdf, bytes);
    const { outputs } = await run(pdf, { resolution: 600 });
    const image = join(outputs[0], 'bande_pagina_1.png');
    expect(sizeOf(image)).toEqual([columns, rows]);

    // The same page on one canvas: rows around each edge, 6 above and 6 below.
    const around = 6;
    const document = await openPdf(bytes, nodeCanvas());
    const whole = nodeCanvas()(columns, rows)!;
    try {
      const pdfPage = await document.getPage(1);
      const viewport = pdfPage.getViewport({ scale });
      await pdfPage.render({ canvas: null, canvasContext: whole.context, viewport, annotationMode: ANNOTATION_MODE }).promise;
      for (const edge of edges) {
        const expected = whole.context.getImageData(0, edge - around, columns, 2 * around).data;
        const drawn = execFileSync('ffmpeg', ['-v', 'error', '-i', image, '-vf', `crop=${columns}:${2 * around}:0:${edge - around}`,
          '-f', 'rawvideo', '-pix_fmt', 'rgba', '-']);
        // Something crosses the edge: the gradient's column changes from row to row.
        const column = Array.from({ length: 2 * around }, (_, row) => drawn[(row * columns + Math.round(95 * scale)) * 4]);
        expect(new Set(column).size, `edge ${edge}`).toBeGreaterThan(around);
        // The gradient and the masked image, inside their borders, are the same pixels; the
        // glyphs' edges may differ by a few levels here and there, where the text's position
        // differs by a rounding error.
        let worst = 0;
        let total = 0;
        drawn.forEach((value, at) => {
          const difference = Math.abs(value - expected[at]);
          const x = (at >> 2) % columns;
          if ((x > 72 * scale && x < 118 * scale) || (x > 132 * scale && x < 228 * scale)) worst = Math.max(worst, difference);
          total += difference;
        });
        expect(worst, `edge ${edge}`).toBeLessThanOrEqual(2);
        expect(total / drawn.length, `edge ${edge}`).toBeLessThan(0.25);
      }
    } finally {
      whole.release();
      await document.destroy();
    }
  });

  it.each([
    ['an A0 poster at 600 DPI', 'manifesto', 2384, 3370, 600, '600 DPI (19867 × 28084 pixel)'],
    ['a 200 × 200 inch page at 72 DPI', 'telone', 14400, 14400, 72, '72 DPI (14400 × 14400 pixel)'],
  ])('%s is too large: the job fails at that page, the pages before it stay', async (_, name, width, height, resolution, size) => {
    const pdf = writePdf(`${name}.pdf`, [STRIP, { width, height, colour: [1, 1, 0] }, STRIP]);
    let made = 0;
    const counting: CanvasMaker = (w, h) => {
      made++;
      return nodeCanvas()(w, h);
    };
    await expect(run(pdf, { resolution }, counting)).rejects.toThrow(
      `Pagina 2 troppo grande a ${size}: scegli una risoluzione più bassa`,
    );
    expect(made).toBe(1);
    expect(readdirSync(join(folder, `${name} - pagine`))).toEqual([`${name}_pagina_1.png`]);
  });

  it.each([72, 300])('at %i DPI a photo faded by a gradient soft mask and darkened by multiplied colours looks as pdftoppm draws it', async (resolution) => {
    const pdf = writePdf(`sfumata ${resolution}.pdf`, [{
      width: 300, height: 200, colour: [1, 1, 1],
      paints: [
        // Hidden at the left edge, whole at the right.
        { kind: 'masked image', from: 10, to: 290, across: true,
          image: { width: 600, height: 400, bytes: photo(600, 400), filter: 'DCTDecode', colourSpace: 'DeviceRGB', at: [10, 10, 280, 180] } },
        { kind: 'multiply', at: [20, 20, 120, 160], colour: [0.9, 0.3, 0.3] },
        { kind: 'multiply', at: [160, 20, 120, 160], colour: [0.3, 0.3, 0.9] },
      ],
    }]);
    const { outputs } = await run(pdf, { resolution });
    const ours = join(outputs[0], `sfumata ${resolution}_pagina_1.png`);
    const theirs = join(folder, `pdftoppm ${resolution}`);
    execFileSync('pdftoppm', ['-r', String(resolution), '-png', '-singlefile', pdf, theirs]);
    // The mean grey of the page, and of its left and right thirds, 0 to 255.
    const means = (image: string) => ['iw:ih:0:0', 'iw/3:ih:0:0', 'iw/3:ih:iw*2/3:0'].map((crop) => execFileSync('ffmpeg',
      ['-v', 'error', '-i', image, '-vf', `crop=${crop},scale=1:1:flags=area,format=gray`, '-f', 'rawvideo', '-'])[0]);
    const [whole, left, right] = means(ours);
    const [wholeThere, leftThere, rightThere] = means(`${theirs}.png`);
    expect(Math.abs(whole - wholeThere)).toBeLessThanOrEqual(4);
    expect(Math.abs(left - leftThere)).toBeLessThanOrEqual(6);
    expect(Math.abs(right - rightThere)).toBeLessThanOrEqual(6);
    // The fade: the left third is much lighter than the right.
    expect(left - right).toBeGreaterThan(40);
  });

  it('form fields whose values carry no appearance are drawn, as pdftoppm draws them; a hidden one is not', async () => {
    const annotations: TestAnnotation[] = [
      { kind: 'text', value: 'Mario Rossi', at: [20, 140, 260, 40] },
      { kind: 'choice', value: 'Due', options: ['Uno', 'Due'], at: [20, 20, 120, 30] },
      { kind: 'text', value: 'Nascosto', at: [20, 80, 260, 40], hidden: true },
    ];
    const pdf = writePdf('modulo.pdf', [{ width: 300, height: 200, colour: [1, 1, 1], annotations }]);
    const { outputs } = await run(pdf, { resolution: 144 });
    const theirs = join(folder, 'modulo pdftoppm');
    execFileSync('pdftoppm', ['-r', '144', '-png', '-singlefile', pdf, theirs]);
    // Dark pixels inside a field, at 2 pixels a point.
    const ink = (image: string, [x, y, w, h]: number[]) => [...execFileSync('ffmpeg', ['-v', 'error', '-i', image,
      '-vf', `crop=${2 * w}:${2 * h}:${2 * x}:${2 * (200 - y - h)},format=gray`, '-f', 'rawvideo', '-'])].filter((v) => v < 128).length;
    for (const { at, value, hidden } of annotations) {
      const expected = ink(`${theirs}.png`, at);
      const drawn = ink(join(outputs[0], 'modulo_pagina_1.png'), at);
      if (hidden) {
        expect([drawn, expected], value).toEqual([0, 0]);
      } else {
        expect(expected, value).toBeGreaterThan(50);
        expect(drawn / expected, value).toBeGreaterThan(0.6);
        expect(drawn / expected, value).toBeLessThan(1.6);
      }
    }
  });

  it('a page\'s images are bounded page by page: two pages of 78 megapixels each export', async () => {
    const grey = deflateSync(new Uint8Array(6500 * 6000).fill(128));
    const image = (at: number): TestImage =>
      ({ width: 6500, height: 6000, bytes: grey, filter: 'FlateDecode', colourSpace: 'DeviceGray', at: [at * 50, 0, 40, 40] });
    const page: TestPage = { ...STRIP, images: [image(0), image(1)] };
    const pdf = writePdf('due pagine di immagini.pdf', [page, page]);
    const { outputs } = await run(pdf, { resolution: 72 });
    expect(readdirSync(outputs[0]).sort()).toEqual(['due pagine di immagini_pagina_1.png', 'due pagine di immagini_pagina_2.png']);
    expectClose(pixelAt(join(outputs[0], 'due pagine di immagini_pagina_2.png'), 70, 80), [128, 128, 128, 255], 2);
  });

  it('several PDFs exported at once draw one page at a time between them, into the same images as one by one', async () => {
    const pages = (colour: [number, number, number]) =>
      [1, 2, 3].map((n) => ({ ...A4, colour, text: `Pagina ${n}`, overlay: n === 2 }));
    const pdfs = [[1, 0, 0], [0, 0.5, 0], [0, 0, 1]].map((colour, at) =>
      writePdf(`insieme ${at + 1}.pdf`, pages(colour as [number, number, number])));
    // An export's first canvas of a page is the page's own, released once the page is done; the
    // renderer's canvases come after it. No export may make a canvas while another's page is out.
    const drawing = pdfs.map(() => false);
    let overlaps = 0;
    let pagesDrawn = 0;
    const counting = (at: number): CanvasMaker => (width, height) => {
      const canvas = nodeCanvas()(width, height)!;
      if (drawing.some((busy, other) => busy && other !== at)) overlaps++;
      if (drawing[at]) return canvas;
      drawing[at] = true;
      pagesDrawn++;
      return { ...canvas, release: () => (drawing[at] = false) };
    };
    const together = await Promise.all(pdfs.map((pdf, at) => run(pdf, { resolution: 150 }, counting(at))));
    expect([pagesDrawn, overlaps]).toEqual([9, 0]);
    for (const [at, pdf] of pdfs.entries()) {
      const alone = await run(pdf, { resolution: 150 });
      for (const n of [1, 2, 3]) {
        const name = `insieme ${at + 1}_pagina_${n}.png`;
        expect(readFileSync(join(together[at].outputs[0], name)).equals(readFileSync(join(alone.outputs[0], name))), name).toBe(true);
      }
    }
  });

  it('a JPEG 2000 image is drawn in its own colours', async () => {
    const image = { width: 64, height: 64, bytes: quadrantsJp2(), filter: 'JPXDecode', at: [0, 0, 200, 200] };
    const pdf = writePdf('scansione.pdf', [{ width: 200, height: 200, colour: [1, 1, 1], image } as TestPage]);
    const { outputs } = await run(pdf, { resolution: 72 });
    const png = join(outputs[0], 'scansione_pagina_1.png');
    [[50, 50], [150, 50], [50, 150], [150, 150]].forEach(([x, y], at) =>
      expectClose(pixelAt(png, x, y), [...QUADRANT_COLOURS[at], 255], 2));
  });

  it('an image with an ICC profile is drawn through its profile, not in its alternate colours', async () => {
    const stored = [51, 128, 204];
    const image: TestImage = {
      width: 2, height: 2, bytes: new Uint8Array(Array(4).fill(stored).flat()),
      iccProfile: linearSrgbProfile(), at: [0, 0, 100, 100],
    };
    const pdf = writePdf('profilo.pdf', [{ width: 100, height: 100, colour: [1, 1, 1], image }]);
    const { outputs } = await run(pdf, { resolution: 72 });
    const drawn = pixelAt(join(outputs[0], 'profilo_pagina_1.png'), 50, 50);
    expectClose(drawn, [...stored.map((value) => srgbEncoded(value / 255)), 255], 3);
    drawn.slice(0, 3).forEach((value, at) => expect(value - stored[at]).toBeGreaterThan(20));
  });

  it('text in standard fonts the PDF does not embed is drawn with their metrics', async () => {
    // Each font's glyph twice, 5 and 15 times: the two runs' inked widths differ by 10 advances.
    const glyphs: [TestFont, string, number][] = [
      ['Courier', 'M', 600],
      ['Helvetica', 'W', 944],
      ['Helvetica', 'i', 222],
      ['Times-Roman', 'W', 944],
    ];
    const size = 20;
    const rowOf = (at: number, long: boolean) => 40 + (2 * at + (long ? 1 : 0)) * 40;
    const pdf = writePdf('caratteri.pdf', [{
      width: 500, height: 400, colour: [1, 1, 1],
      runs: glyphs.flatMap(([font, glyph], at) => [false, true].map((long) => ({
        font, size, x: 20, y: 400 - rowOf(at, long), text: glyph.repeat(long ? 15 : 5),
      }))),
    }]);
    const { outputs } = await run(pdf, { resolution: 144 });
    const image = join(outputs[0], 'caratteri_pagina_1.png');
    const [width, height] = sizeOf(image);
    const grey = execFileSync('ffmpeg', ['-v', 'error', '-i', image, '-f', 'rawvideo', '-pix_fmt', 'gray', '-']);
    // The inked columns of the band of one run (its baseline in pixels, 2 per point).
    const inkedWidth = (baseline: number) => {
      const columns: number[] = [];
      for (let x = 0; x < width; x++) {
        for (let y = baseline - 2 * size; y < Math.min(height, baseline + size); y++) {
          if (grey[y * width + x] < 128) {
            columns.push(x);
            break;
          }
        }
      }
      return columns.length === 0 ? 0 : columns.at(-1)! - columns[0] + 1;
    };
    glyphs.forEach(([font, glyph, advance], at) => {
      const short = inkedWidth(2 * rowOf(at, false));
      const long = inkedWidth(2 * rowOf(at, true));
      expect(short, `${font} ${glyph}`).toBeGreaterThan(0);
      expect(Math.abs(long - short - (10 * advance * size * 2) / 1000), `${font} ${glyph}`).toBeLessThanOrEqual(2);
    });
  });

  it('a font read through a predefined CMap loads without the renderer missing its CMap', async () => {
    const pdf = makePdf([{ ...STRIP, runs: [{ font: 'Japanese', size: 40, x: 10, y: 30, text: '93FA967B' }] }]);
    const document = await openPdf(pdf, nodeCanvas());
    try {
      const page = await document.getPage(1);
      const viewport = page.getViewport({ scale: 1 });
      const canvas = nodeCanvas()(viewport.width, viewport.height)!;
      await page.render({ canvas: null, canvasContext: canvas.context, viewport }).promise;
      expect(document.takeWarnings().filter((warning) => /CMap/.test(warning))).toEqual([]);
    } finally {
      await document.destroy();
    }
  });

  const brokenJpx: TestImage = { width: 64, height: 64, bytes: new TextEncoder().encode('non è un JPEG 2000'), filter: 'JPXDecode', at: [0, 0, 200, 100] };
  // Its decoder's text runs over several lines, with blank lines between them.
  const cutJpx: TestImage = { ...brokenJpx, bytes: quadrantsJp2().subarray(0, 400) };
  // Above the limit by its declared size: the renderer refuses it before reading its data.
  const hugeImage: TestImage = { width: 10_000, height: 10_000, bytes: new Uint8Array(16), colourSpace: 'DeviceRGB', at: [0, 0, 200, 100] };
  const japanese: TextRun = { font: 'Japanese', size: 40, x: 10, y: 30, text: '93FA967B' };
  const missingFolder = pathToFileURL('/nessuna/cartella').href + '/';
  // Four different images of 39 megapixels, drawn small: past the bound of a page's images.
  const grey = deflateSync(new Uint8Array(6500 * 6000).fill(128));
  const bigImage = (at: number): TestImage =>
    ({ width: 6500, height: 6000, bytes: grey, filter: 'FlateDecode', colourSpace: 'DeviceGray', at: [at * 50, 0, 40, 40] });
  const field = (kind: TestAnnotation['kind'], value: string): Partial<TestPage> =>
    ({ annotations: [{ kind, value, at: [10, 10, 180, 40] }] });
  // The rows name what the page holds, the page's file, what it needs, the failure, and whether
  // the page is drawn before it fails (what the renderer leaves out shows only while drawing).
  it.each<[string, string, Partial<TestPage>, Partial<RendererFiles> | null, string, boolean]>([
    ['a JPEG 2000 image it cannot decode', 'jpx rotto', { image: brokenJpx }, null,
      'Impossibile disegnare la pagina 2: Unable to decode image "img_p1_1": "JpxError: No size marker found in JPX stream".', true],
    ['a JPEG 2000 image cut short', 'jpx tronco', { image: cutJpx }, null,
      'Impossibile disegnare la pagina 2: Unable to decode image "img_p1_1": "JpxError: Tile part length size ' +
        'inconsistent with stream length Failed to decode the codestream in the JP2 file Failed to decode the image".', true],
    ['an image above the size limit', 'immagine enorme', { image: hugeImage }, null,
      'Impossibile disegnare la pagina 2: Image exceeded maximum allowed size and was removed.', true],
    ['an image without a size', 'senza misure', { image: { ...hugeImage, width: 0 } }, null,
      'Impossibile disegnare la pagina 2: Image dimensions are missing, or not numbers.', true],
    ['an object of an unknown kind', 'oggetto ignoto', { image: { ...hugeImage, subtype: 'Video' } }, null,
      'Impossibile disegnare la pagina 2: getOperatorList - ignoring XObject: "FormatError: Unhandled XObject subtype Video".', true],
    ['text whose CMap the renderer cannot find', 'senza cmap', { runs: [japanese] }, { cMaps: missingFolder },
      `Impossibile disegnare la pagina 2: loadFont - translateFont failed: "Error: Failed to fetch file "${missingFolder}90ms-RKSJ-H.bcmap" with "Not Found".".`, true],
    ['images that add up past the bound of a page', 'molte immagini', { images: [0, 1, 2, 3].map(bigImage) }, null,
      'Impossibile disegnare la pagina 2: le immagini della pagina superano in tutto 150 megapixel', true],
    ['a FreeText note without an appearance', 'nota', field('free text', 'Nota a margine'), null,
      'Impossibile disegnare la pagina 2: una nota di testo (FreeText) non ha un aspetto da disegnare', false],
    ['a marked check box without an appearance', 'casella', field('check box', 'Yes'), null,
      'Impossibile disegnare la pagina 2: la casella "campo1" del modulo è segnata ma non ha un aspetto da disegnare', false],
  ])('a page with %s fails with its reason on one line; the page before it stays', async (_, name, extra, files, message, drawn) => {
    const shipped = rendererFiles();
    if (files) setRendererFiles({ ...shipped, ...files });
    try {
      const pdf = writePdf(`${name}.pdf`, [STRIP, { ...STRIP, ...extra }, STRIP]);
      // The pages' canvases (the renderer makes its own with the same maker) and how many went back.
      let pages = 0;
      let made = 0;
      let released = 0;
      const counting: CanvasMaker = (width, height) => {
        made++;
        if (width === 200 && height === 100) pages++;
        const canvas = nodeCanvas()(width, height)!;
        return { ...canvas, release: () => released++ };
      };
      await expect(run(pdf, { resolution: 72 }, counting)).rejects.toThrow(new Error(message));
      expect(readdirSync(join(folder, `${name} - pagine`))).toEqual([`${name}_pagina_1.png`]);
      expect(pages).toBe(drawn ? 2 : 1);
      expect(released).toBe(made);
    } finally {
      setRendererFiles(shipped);
    }
  });

  it('pads page numbers to the digits of the page count', async () => {
    const tiny: TestPage = { width: 10, height: 10, colour: [0, 0, 0] };
    const pdf = writePdf('lungo.pdf', Array.from({ length: 120 }, () => tiny));
    const { outputs } = await run(pdf, { pages: '7, 120', resolution: 72 });
    expect(readdirSync(outputs[0]).sort()).toEqual(['lungo_pagina_007.png', 'lungo_pagina_120.png']);
  });

  const debianPdf = findDebianPdf();
  it.skipIf(!debianPdf)('a PDF from the system documentation becomes images of its page size', async () => {
    const pdf = join(folder, 'documento.pdf');
    writeFileSync(pdf, readFileSync(debianPdf!));
    const { outputs } = await run(pdf, { pages: '1', resolution: 150 });
    const [name] = readdirSync(outputs[0]);
    expect(name).toMatch(/^documento_pagina_0*1\.png$/);
    const image = join(outputs[0], name);
    const points = pageSizeInPoints(debianPdf!);
    const [width, height] = sizeOf(image);
    if (points) expect([width, height]).toEqual(points.map((p) => Math.ceil((p * 150) / 72 - 1e-6)));
    // Something was drawn: the page is not white all over.
    const grey = execFileSync('ffmpeg', ['-v', 'error', '-i', image, '-vf', 'scale=64:-1', '-f', 'rawvideo', '-pix_fmt', 'gray', '-']);
    expect(Math.min(...grey)).toBeLessThan(200);
  });
});

/** The first PDF that Debian's documentation packages installed here, if any. */
function findDebianPdf(): string | undefined {
  try {
    const found = execFileSync('find', ['/usr/share/doc', '-name', '*.pdf', '-type', 'f', '-size', '-20M'], { encoding: 'utf8' });
    return found.split('\n').filter(Boolean).sort()[0];
  } catch {
    return undefined;
  }
}

/** The first page's size by poppler's pdfinfo, when it is installed. */
function pageSizeInPoints(pdf: string): [number, number] | undefined {
  try {
    const info = execFileSync('pdfinfo', ['-f', '1', '-l', '1', pdf], { encoding: 'utf8' });
    const match = /Page\s+1 size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
    return match ? [Number(match[1]), Number(match[2])] : undefined;
  } catch {
    return undefined;
  }
}
