// Output names made from a source whose own name takes nearly all a name may (255 bytes): the
// stem gives way, the label or ending stays, and a number still fits.
import { describe, expect, it } from 'vitest';
import { fileName } from '../../shared/paths';
import { outputFile, outputFolder, releaseNames, uniquePath } from './output_naming';

const bytes = (text: string) => new TextEncoder().encode(text).length;
const free = { exists: async () => false, mkdirp: async () => undefined };
const takenOnce = (taken: string) => ({ exists: async (path: string) => path === taken, mkdirp: async () => undefined });

// 254 bytes: 125 two-byte letters and ".mp4".
const STEM = 'è'.repeat(125);
const SOURCE = `/v/${STEM}.mp4`;

describe('names from a long source name', () => {
  it.each([
    ['parti'],
    ['fotogrammi'],
    ['HLS'],
    ['pagine'],
  ])('the "- %s" folder keeps its label and cuts the stem', async (label) => {
    const folder = await outputFolder(SOURCE, label, null, free);
    releaseNames(folder);
    const name = fileName(folder);
    expect(name.endsWith(` - ${label}`)).toBe(true);
    expect(STEM.startsWith(name.slice(0, -` - ${label}`.length))).toBe(true);
    expect(bytes(name)).toBeGreaterThan(248 - 2);
    expect(bytes(name)).toBeLessThanOrEqual(248);
  });

  it.each([
    ['a conversion', 'mkv', '', '.mkv'],
    ['a repair', 'mp4', ' (riparato)', ' (riparato).mp4'],
  ])('%s keeps its ending and cuts the stem', async (_, ext, suffix, ending) => {
    const output = await outputFile(SOURCE, ext, '/fuori', suffix, free);
    releaseNames(output);
    expect(output.startsWith('/fuori/è')).toBe(true);
    expect(fileName(output).endsWith(ending)).toBe(true);
    expect(bytes(fileName(output))).toBeLessThanOrEqual(248);
  });

  it('a name that fits is left whole', async () => {
    const output = await outputFile('/v/clip.mov', 'mp4', null, '', free);
    releaseNames(output);
    expect(output).toBe('/v/clip.mp4');
  });

  it.each([
    ['a cut folder name', `/v/${'è'.repeat(120)}. - HLS`],
    ['a name of 255 bytes, as a save dialog may give', `/v/${'a'.repeat(251)}.mp4`],
    ['a name of 255 bytes ending in a four-byte letter', `/v/${'a'.repeat(247)}🎵.mp4`],
  ])('numbering %s stays within 255 bytes', async (_, path) => {
    const chosen = await uniquePath(path, takenOnce(path));
    releaseNames(chosen);
    expect(fileName(chosen)).toMatch(/ \(1\)(\.mp4|\. - HLS)$/);
    expect(bytes(fileName(chosen))).toBeLessThanOrEqual(255);
  });
});
