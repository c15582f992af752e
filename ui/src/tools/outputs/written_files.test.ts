// What a tool job leaves on disk when it succeeds, fails or is cancelled: finished files stay,
// the file being written goes, and a folder the job made goes only when it is empty.
import { describe, expect, it } from 'vitest';
import { CancelError } from '../../bridge/errors';
import { fakeDiskCore } from '../../test/fake_disk_core';
import { uniquePath } from '../naming/output_naming';
import { WrittenFiles } from './written_files';

const FAILURES = [
  ['fails', new Error('ffmpeg: errore')],
  ['is cancelled', new CancelError()],
] as const;

describe('WrittenFiles', () => {
  it.each(FAILURES)('when the job %s, keeps the finished files and removes the one being written', async (_, failure) => {
    const { bridge, disk } = fakeDiskCore({ '/out': '', '/out/prima.txt': 'di prima' });
    const written = new WrittenFiles(bridge);
    const job = written.guard(async () => {
      for (const name of ['uno', 'due', 'tre']) {
        const path = written.claim(await uniquePath(`/out/${name}.txt`, bridge));
        disk.set(path, name === 'tre' ? 'a metà' : name);
        if (name === 'tre') throw failure;
        written.finished(path);
      }
    });
    await expect(job).rejects.toBe(failure);
    expect([...disk.keys()].sort()).toEqual(['/out', '/out/due.txt', '/out/prima.txt', '/out/uno.txt']);
  });

  it.each([
    ['nothing was finished in it', [], ['/out']],
    ['a finished file is in it', ['/out/parti/01.flac'], ['/out', '/out/parti', '/out/parti/01.flac']],
  ])('removes its own folder on failure only when it is empty: %s', async (_, finished, left) => {
    const { bridge, disk } = fakeDiskCore({ '/out': '' });
    const written = new WrittenFiles(bridge);
    const job = written.guard(async () => {
      const folder = written.claimFolder(await uniquePath('/out/parti', bridge));
      await bridge.mkdirp(folder);
      for (const path of finished) disk.set(written.finished(written.claim(path)), 'traccia');
      disk.set(written.claim('/out/parti/02.flac'), 'a metà');
      throw new Error('ffmpeg: errore');
    });
    await expect(job).rejects.toThrow('ffmpeg: errore');
    expect([...disk.keys()].sort()).toEqual(left);
  });

  it('a job that succeeds keeps everything, unfinished marks included, and gives its names back', async () => {
    const { bridge, disk } = fakeDiskCore({ '/out': '' });
    const written = new WrittenFiles(bridge);
    const path = await written.guard(async () => {
      const claimed = written.claim(await uniquePath('/out/unito.mp4', bridge));
      disk.set(claimed, 'video');
      return claimed;
    });
    expect(disk.get(path)).toBe('video');
    disk.delete(path);
    expect(await uniquePath('/out/unito.mp4', bridge)).toBe('/out/unito.mp4');
  });
});
