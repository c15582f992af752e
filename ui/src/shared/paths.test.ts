import { describe, expect, it } from 'vitest';
import { extensionOf, fileName, folderOf, joinPath, suffixOf, withoutExtension } from './paths';

describe('fileName', () => {
  it.each([
    ['/a/b/', undefined, 'b'],
    ['/a/b/clip.mp4', undefined, 'clip.mp4'],
    ['/music/AC\\DC live.flac', undefined, 'AC\\DC live.flac'],
    ['AC\\DC', undefined, 'AC\\DC'],
    ['clip.mp4', '.mp4', 'clip'],
    ['clip.mov', '.mp4', 'clip.mov'],
    ['/', undefined, '/'],
    ['', undefined, ''],
  ])('%j with ending %j is %j', (path, ending, expected) => {
    expect(fileName(path, ending)).toBe(expected);
  });
});

describe('folderOf', () => {
  it.each([
    ['/clip.mp4', '/'],
    ['clip.mp4', '.'],
    ['/a/b/clip.mp4', '/a/b'],
    ['/music/AC\\DC live.flac', '/music'],
    ['AC\\DC live.flac', '.'],
    ['\\clip.mp4', '.'],
  ])('%j is %j', (path, expected) => {
    expect(folderOf(path)).toBe(expected);
  });
});

describe('suffixOf', () => {
  it.each([
    ['/a/.hidden', ''],
    ['/a/Clip.MP4', '.MP4'],
    ['/a.b/c', ''],
    ['/a/clip.final.mov', '.mov'],
    ['name.', '.'],
    ['/m/AC\\DC live.flac', '.flac'],
    ['/m/AC.live\\DC', '.live\\DC'],
  ])('%j is %j', (path, expected) => {
    expect(suffixOf(path)).toBe(expected);
  });
});

describe('extensionOf', () => {
  it('reads the extension after the last dot in lower case', () => {
    expect(extensionOf('/a/x.tar.GZ')).toBe('gz');
    expect(extensionOf('/a.b/c')).toBe('');
    expect(extensionOf('/m/AC.live\\DC')).toBe('live\\dc');
  });

  it.each([
    ['/a/.mp4', 'mp4', ''],
    ['/a/Clip.MP4', 'mp4', '.MP4'],
    ['/a/clip.mp4/', '', '.mp4'],
    ['name.', '', '.'],
  ])('%j has the extension %j where its suffix is %j', (path, extension, suffix) => {
    expect(extensionOf(path)).toBe(extension);
    expect(suffixOf(path)).toBe(suffix);
  });
});

describe('joinPath', () => {
  it.each([
    [['/out/', '', '/x.mp4'], '/out/x.mp4'],
    [['/data', 'impostazioni.json'], '/data/impostazioni.json'],
    [['/music/AC\\', 'DC.flac'], '/music/AC\\/DC.flac'],
    [['/music', '\\DC\\'], '/music/\\DC\\'],
    [['//', 'x'], '//x'],
    [['/', 'x.mp4'], '/x.mp4'],
    [['/a', '/', 'b'], '/a/b'],
    [['a', 'b/', '/c'], 'a/b/c'],
  ])('%j is %j', (parts, expected) => {
    expect(joinPath(...parts)).toBe(expected);
  });
});

describe('withoutExtension', () => {
  it.each([
    ['a.b.mp4', 'a.b'],
    ['clip', 'clip'],
    ['clip.', 'clip.'],
  ])('%j is %j', (name, expected) => {
    expect(withoutExtension(name)).toBe(expected);
  });
});
