// A fake core over a disk of paths in memory: the file commands the tool engines use (exists,
// mkdirp, write text, read a folder, remove, temporary folders). Tests add the tool commands they
// need.
import { createSystemBridge } from '../bridge/system_bridge';
import type { RunContext } from '../queue/job_types';
import { FakeTransport } from './fake_transport';

export function fakeDiskCore(files: Record<string, string> = {}) {
  /** Path to contents; folders hold the empty text. */
  const disk = new Map<string, string>(Object.entries(files));
  const failWrites = new Set<string>();
  let temp = 0;
  const transport = new FakeTransport()
    .on('fs_exists', (args) => disk.has(args.path as string))
    .on('fs_mkdirp', (args) => {
      disk.set(args.path as string, '');
      return null;
    })
    .on('fs_write_text', (args) => {
      const path = args.path as string;
      if (failWrites.has(path)) {
        // Cut short halfway, as on a disk that fills up.
        disk.set(path, (args.text as string).slice(0, (args.text as string).length / 2));
        throw `${path}: No space left on device (os error 28)`;
      }
      disk.set(path, args.text as string);
      return null;
    })
    .on('fs_read_dir', (args) => {
      const prefix = `${args.path as string}/`;
      return [...disk.keys()]
        .filter((path) => path.startsWith(prefix) && !path.slice(prefix.length).includes('/'))
        .map((path) => path.slice(prefix.length));
    })
    .on('fs_remove', (args) => {
      const path = args.path as string;
      if (!disk.delete(path)) throw 'No such file or directory (os error 2)';
      for (const inside of [...disk.keys()]) if (inside.startsWith(path + '/')) disk.delete(inside);
      return null;
    })
    .on('fs_temp_dir', (args) => {
      const made = `/tmp/${args.prefix}${++temp}`;
      disk.set(made, '');
      return made;
    });
  const bridge = createSystemBridge(transport);
  return { transport, bridge, disk, failWrites };
}

/** A job's run context that keeps every progress report. */
export function recordingContext(controller = new AbortController()) {
  const reports: [number, string | undefined][] = [];
  const context: RunContext = {
    signal: controller.signal,
    onProgress: (fraction, message) => reports.push([fraction, message]),
  };
  return { context, reports, controller };
}
