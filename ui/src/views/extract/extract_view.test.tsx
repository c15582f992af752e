// The extract view: one line per stream, ticks kept in order, and the job's options.
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { ExtractView } from './ExtractView';

afterEach(cleanup);

const STREAMS = [
  { index: 0, codec_type: 'video', codec_name: 'h264', width: 640, height: 360 },
  { index: 1, codec_type: 'audio', codec_name: 'aac', channels: 2, sample_rate: '48000', tags: { language: 'fre', title: 'Commento' } },
  { index: 2, codec_type: 'subtitle', codec_name: 'subrip', tags: { language: 'und' } },
  { index: 3, codec_type: 'data', codec_name: 'bin_data' },
  { index: 4, codec_type: 'video', codec_name: 'mjpeg', width: 300, height: 300, disposition: { attached_pic: 1 } },
];

describe('extract view', () => {
  it('lists every stream but data, and extracts the ticked ones in ticking order', async () => {
    const extract = vi.fn(async () => []);
    const app = renderApp(<ExtractView />, { probes: { '/v/film.mkv': STREAMS }, engines: { extract } });
    app.transport.openAnswers.push(['/v/film.mkv']);
    fireEvent.click(screen.getAllByText('Scegli…')[0]);
    await act(settle);
    const lines = [...app.view.container.querySelectorAll('.streams label')].map((line) => line.textContent);
    expect(lines).toEqual([
      'Video h264 · 640×360',
      'Audio aac · fre · Commento · 2 canali · 48 kHz',
      'Sottotitoli subrip',
      'Copertina mjpeg · 300×300',
    ]);
    const boxes = screen.getAllByRole('checkbox');
    fireEvent.click(boxes[2]);
    fireEvent.click(boxes[0]);
    fireEvent.click(boxes[1]);
    fireEvent.click(boxes[1]);
    fireEvent.click(screen.getByText('Estrai 2 tracce'));
    await act(settle);
    expect(extract).toHaveBeenCalledWith({ file: '/v/film.mkv', streamIndexes: [2, 0], outputDir: null }, expect.anything());
    expect(app.store.getState().toolJobs[0]).toMatchObject({ type: 'extract', label: 'film.mkv' });
  });
});
