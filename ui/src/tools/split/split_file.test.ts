// The split engine's own guard on the part length: a length from outside the view's field is
// refused before anything is probed, made or run.
import { describe, expect, it } from 'vitest';
import { createSystemBridge } from '../../bridge/system_bridge';
import { FakeTransport } from '../../test/fake_transport';
import { splitFile, type SplitOptions } from './split_file';

const context = { signal: new AbortController().signal, onProgress: () => undefined };

describe('splitFile part length', () => {
  it.each<[number, string]>([
    [0, '"Durata di ogni parte" deve essere tra 1 e 360000, non 0'],
    [0.001, '"Durata di ogni parte" deve essere tra 1 e 360000, non 0.001'],
    [-5, '"Durata di ogni parte" deve essere tra 1 e 360000, non -5'],
    [1e9, '"Durata di ogni parte" deve essere tra 1 e 360000, non 1000000000'],
    [Number.NaN, '"Durata di ogni parte": il valore non è un numero'],
  ])('%s is refused', async (segmentSeconds, text) => {
    const transport = new FakeTransport();
    const options: SplitOptions = { mode: 'duration', segmentSeconds, reencode: false, outputDir: null };
    await expect(splitFile(createSystemBridge(transport), '/v/film.mp4', options, context)).rejects.toThrow(text);
    expect(transport.calls).toEqual([]);
  });

  it('is not read when cutting at points', async () => {
    // This fake core answers no command, so the run goes as far as its first call and fails there.
    const transport = new FakeTransport();
    const options: SplitOptions = { mode: 'times', segmentSeconds: 0, times: [5], reencode: false, outputDir: null };
    await expect(splitFile(createSystemBridge(transport), '/v/film.mp4', options, context)).rejects.toThrow();
    expect(transport.calls.map((call) => call.command)).toContain('fs_size');
  });
});
