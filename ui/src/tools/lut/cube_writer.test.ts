import { describe, expect, it } from 'vitest';
import { presetColourModel } from './colour_model';
import { lutFileName, writeCube } from './cube_writer';
import { resampleLut, sampleLutGrid, trilinearSample } from './lut_grid';

const invert = (r: number, g: number, b: number, out: Float64Array) => {
  out[0] = 1 - r;
  out[1] = 1 - g;
  out[2] = 1 - b;
};

describe('the .cube writer', () => {
  it('writes the header and one line per entry, red fastest, six decimals', () => {
    const grid = sampleLutGrid((r, g, b, out) => {
      out[0] = r * 0.5;
      out[1] = g === 1 ? 0.0078125 : 0; // 1/128: a half at the seventh decimal, rounded up
      out[2] = b;
    }, 2);
    expect(writeCube(grid, 2, 'Il "mio" preset')).toBe(
      [
        `TITLE "Il 'mio' preset"`,
        '# Creato con Morfanto',
        'LUT_3D_SIZE 2',
        'DOMAIN_MIN 0.0 0.0 0.0',
        'DOMAIN_MAX 1.0 1.0 1.0',
        '0.000000 0.000000 0.000000',
        '0.500000 0.000000 0.000000',
        '0.000000 0.007813 0.000000',
        '0.500000 0.007813 0.000000',
        '0.000000 0.000000 1.000000',
        '0.500000 0.000000 1.000000',
        '0.000000 0.007813 1.000000',
        '0.500000 0.007813 1.000000',
        '',
      ].join('\n'),
    );
  });

  it('keeps a line break in the title from starting a data line', () => {
    const text = writeCube(sampleLutGrid(invert, 2), 2, 'a\n0 0 0\rb');
    expect(text.split('\n')[0]).toBe('TITLE "a 0 0 0 b"');
    expect(text.split('\n')).toHaveLength(5 + 8 + 1);
  });

  it('writes only numbers within 0..1 for a preset with extreme or broken values', () => {
    const { fn } = presetColourModel(
      new Map<string, number | string>([
        ['Exposure2012', 1e308],
        ['SplitToningBalance', -1e6],
        ['ColorGradeBlending', -1e6],
        ['ColorGradeGlobalLum', 50],
        ['Contrast2012', 'x'],
      ]),
    );
    const lines = writeCube(sampleLutGrid(fn, 5), 5, 'estremo').trimEnd().split('\n').slice(5);
    expect(lines).toHaveLength(125);
    for (const line of lines) expect(line).toMatch(/^[01]\.\d{6} [01]\.\d{6} [01]\.\d{6}$/);
    expect(lines.every((line) => line.split(' ').every((value) => Number(value) <= 1))).toBe(true);
  });

  it('has 5 header lines and 35,937 entries at 33 points: black first, then (1/32, 0, 0)', () => {
    const { fn } = presetColourModel(new Map([['Exposure2012', 1]]));
    const lines = writeCube(sampleLutGrid(fn, 33), 33, 'x').split('\n');
    expect(lines).toHaveLength(5 + 35_937 + 1);
    const expected = new Float64Array(3);
    fn(1 / 32, 0, 0, expected);
    expect(lines[5]).toBe('0.000000 0.000000 0.000000');
    expect(lines[6]).toBe(`${Math.fround(expected[0]).toFixed(6)} 0.000000 0.000000`);
  });
});

describe('file names of tables', () => {
  it.each([
    ['Kodak Gold', 'Kodak Gold'],
    ['Il "mio": a/b\\c|d?e*f<g>', 'Il _mio__ a_b_c_d_e_f_g_'],
    ['???', '___'],
    ['   ', 'LUT'],
    ['  Tab\tnome  ', 'Tab_nome'],
    ['x'.repeat(130), 'x'.repeat(120)],
    ['🎞'.repeat(121), '🎞'.repeat(120)],
    ['Caldo\u202egpj.exe', 'Caldogpj.exe'],
    ['\ufeff\u200b', 'LUT'],
  ])('%j gives %j', (name, stem) => {
    expect(lutFileName(name)).toBe(stem);
  });
});

describe('grids', () => {
  it('resamples a grid trilinearly: a linear table stays exact at every size', () => {
    const grid = sampleLutGrid(invert, 64);
    const small = resampleLut(grid, 64, 17);
    expect(small).toHaveLength(17 ** 3 * 3);
    const expected = sampleLutGrid(invert, 17);
    let worst = 0;
    for (let at = 0; at < small.length; at++) worst = Math.max(worst, Math.abs(small[at] - expected[at]));
    expect(worst).toBeLessThan(1e-6);
    expect(resampleLut(grid, 64, 64)).toBe(grid);
  });

  it('interpolates between entries and holds inputs to 0..1', () => {
    // Two points per axis: output red = input red squared at the corners only.
    const grid = sampleLutGrid((r, g, b, out) => {
      out[0] = r;
      out[1] = g * b;
      out[2] = 0.25;
    }, 2);
    const out = new Float64Array(3);
    trilinearSample(grid, 2, 0.3, 0.5, 0.5, out);
    expect([...out]).toEqual([0.3, 0.25, 0.25]);
    trilinearSample(grid, 2, -4, 7, 1, out);
    expect([...out]).toEqual([0, 1, 0.25]);
  });
});
