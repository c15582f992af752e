// What an HLS folder must hold to count as whole, and what goes when it does not: cut or empty
// segments, a playlist without its end, and whatever a disk that filled up spoilt after them.
import { describe, expect, it } from 'vitest';
import { fakeDiskCore } from '../../test/fake_disk_core';
import { checkHlsOutput, clearHlsOutput } from './hls_output';

const F = '/out/clip - HLS';
const PLAYLIST = `${F}/index.m3u8`;
const bytes = (count: number) => 'x'.repeat(count);

function playlist(...segments: string[]): string {
  const entries = segments.map((name) => `#EXTINF:6.000000,\n${name}\n`).join('');
  return `#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXT-X-PLAYLIST-TYPE:VOD\n${entries}#EXT-X-ENDLIST\n`;
}

/** A disk holding the folder's files; writes fail with `writeError` when it is given. */
function hlsDisk(files: Record<string, string>, writeError?: string) {
  const core = fakeDiskCore({ [F]: '', ...Object.fromEntries(Object.entries(files).map(([name, text]) => [`${F}/${name}`, text])) });
  core.transport
    .on('fs_size', (args) => {
      const text = core.disk.get(args.path as string);
      if (text === undefined) throw 'No such file or directory (os error 2)';
      return text.length;
    })
    .on('fs_read_text', (args) => core.disk.get(args.path as string))
    .on('fs_write_bytes', (_, call) => {
      const path = decodeURIComponent(call.headers!['x-path']);
      if (writeError) throw `${path}: ${writeError}`;
      core.disk.set(path, bytes(call.body!.length));
      return null;
    });
  const left = () => [...core.disk.keys()].filter((path) => path.startsWith(`${F}/`)).map((path) => path.slice(F.length + 1)).sort();
  return { ...core, left };
}

describe('checkHlsOutput', () => {
  it('passes a finished folder and leaves it as it is', async () => {
    const disk = hlsDisk({
      'index.m3u8': playlist('segment_000.ts', 'segment_001.ts'),
      'segment_000.ts': bytes(188 * 3),
      'segment_001.ts': bytes(188),
    });
    await checkHlsOutput(disk.bridge, F, PLAYLIST);
    expect(disk.left()).toEqual(['index.m3u8', 'segment_000.ts', 'segment_001.ts']);
    expect(disk.transport.callsOf('fs_write_bytes')).toEqual([]);
  });

  it.each([
    ['an empty playlist and a cut segment: the segment is named', { 'index.m3u8': '', 'segment_000.ts': bytes(1000) },
      'segment_000.ts (tagliato a 1000 byte)', []],
    ['a segment cut after a whole one', { 'index.m3u8': playlist('segment_000.ts', 'segment_001.ts'), 'segment_000.ts': bytes(376), 'segment_001.ts': bytes(1000) },
      'segment_001.ts (tagliato a 1000 byte)', ['segment_000.ts']],
    ['a playlist that stops before its end', { 'index.m3u8': playlist('segment_000.ts').replace('#EXT-X-ENDLIST\n', ''), 'segment_000.ts': bytes(376) },
      'index.m3u8 (senza #EXT-X-ENDLIST alla fine)', ['segment_000.ts']],
    ['no playlist at all', { 'segment_000.ts': bytes(376) }, 'index.m3u8 (non scritto)', ['segment_000.ts']],
    ['a listed segment that is not there', { 'index.m3u8': playlist('segment_000.ts', 'segment_001.ts'), 'segment_000.ts': bytes(376) },
      'segment_001.ts (non scritto)', ['segment_000.ts']],
    // The disk filled up exactly as segment 1 ended: nothing tells it from a whole one but the
    // empty segment after it.
    ['an empty segment after one that looks whole', { 'index.m3u8': '', 'segment_000.ts': bytes(376), 'segment_001.ts': bytes(376), 'segment_002.ts': '', 'segment_003.ts': '' },
      'segment_002.ts (vuoto)', ['segment_000.ts']],
    ['segments numbered past 999, in number order', { 'index.m3u8': '', 'segment_999.ts': bytes(376), 'segment_1000.ts': bytes(10), 'segment_100.ts': bytes(376) },
      'segment_1000.ts (tagliato a 10 byte)', ['segment_100.ts', 'segment_999.ts']],
  ])('%s', async (_, files, named, left) => {
    const disk = hlsDisk(files);
    await expect(checkHlsOutput(disk.bridge, F, PLAYLIST)).rejects.toThrow(new RegExp(`^File incompleto: ${F}/${named.replace(/[()]/g, '\\$&')}$`));
    expect(disk.left()).toEqual(left);
  });

  it.each([
    ['No space left on device (os error 28)'],
    ['File too large (os error 27)'],
  ])('names the cause when a write as long beside the file fails too: %s', async (cause) => {
    const disk = hlsDisk({ 'index.m3u8': '', 'segment_000.ts': bytes(1000) }, cause);
    await expect(checkHlsOutput(disk.bridge, F, PLAYLIST)).rejects.toThrow(`File incompleto: ${F}/segment_000.ts (tagliato a 1000 byte): ${cause}`);
    // One byte more than the cut file: a file-size limit refuses it as it refused the segment.
    expect(disk.transport.callsOf('fs_write_bytes').map((call) => call.body!.length)).toEqual([1001]);
    expect(disk.left()).toEqual([]);
  });

  it('removes the file written to learn the cause when that write succeeds', async () => {
    const disk = hlsDisk({ 'index.m3u8': '', 'segment_000.ts': bytes(1000) });
    await expect(checkHlsOutput(disk.bridge, F, PLAYLIST)).rejects.toThrow(/^File incompleto: .*\(tagliato a 1000 byte\)$/);
    expect(disk.left()).toEqual([]);
  });
});

describe('clearHlsOutput', () => {
  it('after a stopped run removes the ".tmp" files and keeps the finished segments', async () => {
    const disk = hlsDisk({
      'segment_000.ts': bytes(376),
      'segment_001.ts': bytes(376),
      'segment_002.ts.tmp': bytes(1000),
      'index.m3u8.tmp': '',
    });
    await clearHlsOutput(disk.bridge, F);
    expect(disk.left()).toEqual(['segment_000.ts', 'segment_001.ts']);
  });
});
