// The merge view over the store and the real service layer and queue; the engine is recorded.
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { MergeView } from './MergeView';

afterEach(cleanup);

const H264 = [{ index: 0, codec_type: 'video', codec_name: 'h264', width: 640, height: 360 }];

async function withFiles(files: string[], probes: Record<string, unknown[]> = {}) {
  const merge = vi.fn(async () => ['/out/x.mp4']);
  const app = renderApp(<MergeView />, { probes, engines: { merge } });
  app.transport.openAnswers.push(files);
  fireEvent.click(screen.getByText('Scegli…'));
  await act(settle);
  return { app, merge };
}

describe('merge view', () => {
  it('sums the durations, hints at copying alike files and merges them where the dialog says', async () => {
    const { app, merge } = await withFiles(['/v/a.mp4', '/v/b.mp4'], { '/v/a.mp4': H264, '/v/b.mp4': H264 });
    expect(screen.getByText('Durata totale 0:20')).toBeTruthy();
    expect(screen.getByText(/I file sono omogenei/)).toBeTruthy();
    app.transport.saveAnswer = '/out/insieme.mkv';
    fireEvent.click(screen.getByText('Unisci 2 file'));
    await act(settle);
    expect(app.transport.saveRequests[0]).toEqual({ defaultPath: '/v/a unito.mp4', filters: [{ name: 'MP4', extensions: ['mp4'] }] });
    expect(merge).toHaveBeenCalledWith({ files: ['/v/a.mp4', '/v/b.mp4'], output: '/out/insieme.mkv', reencode: true }, expect.anything());
    expect(app.store.getState().toolJobs[0]).toMatchObject({ type: 'merge', label: 'insieme.mkv' });
  });

  it('names the job after the file written when the chosen one was taken', async () => {
    const { app, merge } = await withFiles(['/v/a.mp4', '/v/b.mp4']);
    await act(() => app.store.start());
    merge.mockImplementation(async () => ['/out/insieme (1).mp4']);
    app.transport.saveAnswer = '/out/insieme.mp4';
    fireEvent.click(screen.getByText('Unisci 2 file'));
    await act(settle);
    expect(app.store.getState().toolJobs[0]).toMatchObject({ label: 'insieme (1).mp4', job: { status: 'done' } });
    expect(screen.getByText('insieme (1).mp4')).toBeTruthy();
  });

  it('warns about unlike files without re-encoding, and starts nothing when the dialog is cancelled', async () => {
    const { app, merge } = await withFiles(['/v/a.mp4', '/v/b.mp4'], {
      '/v/a.mp4': H264,
      '/v/b.mp4': [{ ...H264[0], width: 1280, height: 720 }],
    });
    expect(screen.queryByText(/sembrano diversi/)).toBeNull();
    fireEvent.click(screen.getByText(/^Ricodifica/));
    expect(screen.getByText(/I file sembrano diversi tra loro/)).toBeTruthy();
    fireEvent.click(screen.getByText('Unisci 2 file'));
    await act(settle);
    expect(merge).not.toHaveBeenCalled();
    expect(app.store.getState().toolJobs).toEqual([]);
  });

  it('offers MP3 when the first file is audio, and needs two files', async () => {
    await withFiles(['/v/canto.flac']);
    expect((screen.getByRole('combobox') as HTMLSelectElement).value).toBe('mp3');
    expect((screen.getByText(/^Unisci/, { selector: 'button' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
