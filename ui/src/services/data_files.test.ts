import { describe, expect, it } from 'vitest';
import { createSystemBridge } from '../bridge/system_bridge';
import { deferred, FakeTransport, settle } from '../test/fake_transport';
import { createDataFiles } from './data_files';

function setup() {
  const disk = new Map<string, string>();
  const transport = new FakeTransport()
    .on('data_dir', () => '/home/u/.local/share/morfanto')
    .on('fs_mkdirp', () => null)
    .on('fs_write_text', (args) => {
      disk.set(args.path as string, args.text as string);
      return null;
    })
    .on('fs_read_text', (args) => {
      const text = disk.get(args.path as string);
      if (text === undefined) throw `${args.path}: No such file or directory (os error 2)`;
      return text;
    });
  const bridge = createSystemBridge(transport);
  return { disk, transport, files: createDataFiles(() => bridge) };
}

describe('data files', () => {
  it('writes JSON indented by two blanks without a final newline, creating the folder first', async () => {
    const { disk, transport, files } = setup();
    await files.write('impostazioni.json', { concurrency: 3, favorites: ['mp3'] });
    expect(disk.get('/home/u/.local/share/morfanto/impostazioni.json')).toBe(
      '{\n  "concurrency": 3,\n  "favorites": [\n    "mp3"\n  ]\n}',
    );
    const commands = transport.calls.map((call) => call.command);
    expect(commands.indexOf('fs_mkdirp')).toBeLessThan(commands.indexOf('fs_write_text'));
    expect(transport.callsOf('fs_mkdirp')[0].args).toEqual({ path: '/home/u/.local/share/morfanto' });
  });

  it.each([
    ['missing', undefined],
    ['not JSON', '{"concurrency": '],
  ])('reads a %s file as its fallback', async (_, content) => {
    const { disk, files } = setup();
    if (content !== undefined) disk.set('/home/u/.local/share/morfanto/x.json', content);
    expect(await files.read('x.json', [])).toEqual([]);
  });

  it('never lets a later write of a file overtake an earlier one', async () => {
    const { disk, transport, files } = setup();
    const firstWrite = deferred<unknown>();
    let writes = 0;
    transport.on('fs_write_text', (args) => {
      writes += 1;
      if (writes === 1) {
        return firstWrite.promise.then(() => disk.set(args.path as string, args.text as string));
      }
      disk.set(args.path as string, args.text as string);
      return null;
    });
    const first = files.write('impostazioni.json', { concurrency: 1 });
    const second = files.write('impostazioni.json', { concurrency: 2 });
    await settle();
    expect(writes).toBe(1);
    firstWrite.resolve(null);
    await Promise.all([first, second]);
    expect(writes).toBe(2);
    expect(JSON.parse(disk.get('/home/u/.local/share/morfanto/impostazioni.json')!)).toEqual({ concurrency: 2 });
  });

  it('goes on with the next write after a failed one and reports the failure to its caller', async () => {
    const { disk, transport, files } = setup();
    let writes = 0;
    transport.on('fs_write_text', (args) => {
      writes += 1;
      if (writes === 1) throw `${args.path}: Permission denied (os error 13)`;
      disk.set(args.path as string, args.text as string);
      return null;
    });
    const first = files.write('preset-personalizzati.json', [1]);
    const second = files.write('preset-personalizzati.json', [2]);
    await expect(first).rejects.toThrow('Permission denied (os error 13)');
    await second;
    expect(disk.get('/home/u/.local/share/morfanto/preset-personalizzati.json')).toBe('[\n  2\n]');
  });
});
