// Where the exact method suggests saving a graded image's table.
import { describe, expect, it } from 'vitest';
import { suggestedCubePath } from './lut_choices';

describe('suggestedCubePath', () => {
  it.each([
    ['/foto/Morfanto HALD - caldo.png', '/foto/caldo.cube'],
    ['/foto/morfanto hald.tif', '/foto/LUT.cube'],
    ['/foto/AC\\DC.png', '/foto/AC\\DC.cube'],
    ['/grading.png', '/grading.cube'],
    // 254 bytes: cut before ".cube", leaving room for a number.
    [`/foto/${'è'.repeat(125)}.png`, `/foto/${'è'.repeat(121)}.cube`],
  ])('%s gives %s', (image, path) => {
    expect(suggestedCubePath(image)).toBe(path);
  });
});
