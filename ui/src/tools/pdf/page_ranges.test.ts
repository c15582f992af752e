import { describe, expect, it } from 'vitest';
import { parsePageRanges } from './page_ranges';
import { fileName } from '../../shared/paths';
import { pageFilePath, type PdfFormat } from './pdf_settings';
import { fitsPixelCap, pageFailureText, wholePixels } from './export_pdf_pages';

describe('parsePageRanges', () => {
  it.each([
    ['', 5, [1, 2, 3, 4, 5]],
    ['   ', 3, [1, 2, 3]],
    ['1-3, 5, 10-', 12, [1, 2, 3, 5, 10, 11, 12]],
    ['3-100', 12, [3, 4, 5, 6, 7, 8, 9, 10, 11, 12]],
    ['5-3', 12, []],
    ['0', 12, []],
    ['13', 12, []],
    ['2 2 2', 12, [2]],
    ['x, 2', 12, [2]],
    ['-4', 12, [1, 2, 3, 4]],
    ['-', 3, [1, 2, 3]],
    ['10 - 12', 12, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]],
    ['7;3,,1\t5', 9, [1, 3, 5, 7]],
    ['0-2', 5, [1, 2]],
    ['2-3-4, 1.5, +2, 4', 5, [4]],
  ])('%j of %i pages gives %j', (text, count, pages) => {
    expect(parsePageRanges(text, count)).toEqual(pages);
  });
});

describe('page file names', () => {
  it.each<[number, number, PdfFormat, string]>([
    [7, 120, 'png', '/out/doc - pagine/Relazione finale_pagina_007.png'],
    [7, 9, 'jpg', '/out/doc - pagine/Relazione finale_pagina_7.jpg'],
    [12, 12, 'webp', '/out/doc - pagine/Relazione finale_pagina_12.webp'],
  ])('page %i of %i as %s', (page, count, format, path) => {
    expect(pageFilePath('/out/doc - pagine', '/in/Relazione finale.pdf', page, count, format)).toBe(path);
  });

  it('cuts a long base at whole characters so that the name, page and extension fit 248 bytes', () => {
    const base = 'è'.repeat(126);
    const name = fileName(pageFilePath('/out', `/in/${base}.pdf`, 3, 120, 'png'));
    expect(name.endsWith('è_pagina_003.png')).toBe(true);
    expect(new TextEncoder().encode(name).length).toBeLessThanOrEqual(248);
    expect(new TextEncoder().encode(name).length).toBeGreaterThan(246);
  });
});

describe('wholePixels', () => {
  it.each([
    [595.28, 596],
    [841.89, 842],
    [(595.28 * 150) / 72, 1241],
    [(612 * 100) / 72, 850],
    [850.0000000000001, 850],
    [850.01, 851],
  ])('%d pixels give %i', (size, pixels) => {
    expect(wholePixels(size)).toBe(pixels);
  });
});

describe('the pixel cap of a page', () => {
  const at = (points: number, dpi: number) => wholePixels((points * dpi) / 72);
  it.each([
    ['A4 at 600 DPI', 595.28, 841.89, 600, true],
    ['Legal at 600 DPI', 612, 1008, 600, true],
    ['A3 at 300 DPI', 841.89, 1190.55, 300, true],
    ['A3 at 600 DPI', 841.89, 1190.55, 600, true],
    ['Tabloid at 600 DPI', 792, 1224, 600, true],
    ['A2 at 600 DPI', 1190.55, 1683.78, 600, false],
    ['200 × 200 inches at 72 DPI', 14400, 14400, 72, false],
  ])('%s fits: %s', (_, width, height, dpi, fits) => {
    expect(fitsPixelCap(at(width, dpi), at(height, dpi))).toBe(fits);
  });
});

describe('the failure of a page the renderer left something out of', () => {
  it.each([
    ['Unable to decode image "img_p1_1": "JpxError: Tile part length\n\nFailed to decode the image".',
      'Impossibile disegnare la pagina 3: Unable to decode image "img_p1_1": "JpxError: Tile part length Failed to decode the image".'],
    ['\r\n  Image exceeded\tmaximum allowed size \n', 'Impossibile disegnare la pagina 3: Image exceeded maximum allowed size'],
  ])('%j is one line', (warning, text) => {
    expect(pageFailureText(3, warning)).toBe(text);
  });
});
