// The split view: parts counted on its button, cut points read from text, and the job's options.
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { SplitView } from './SplitView';
import { parseCutPoints } from './split_texts';

afterEach(cleanup);

async function withFile() {
  const split = vi.fn(async () => []);
  const app = renderApp(<SplitView />, { engines: { split } });
  app.transport.openAnswers.push(['/v/film.mp4']);
  fireEvent.click(screen.getAllByText('Scegli…')[0]);
  await act(settle);
  return { app, split };
}

const button = () => screen.getByText(/^Dividi/, { selector: 'button' }) as HTMLButtonElement;

describe('split view', () => {
  it.each([
    ['4:05.5; 1:30 , 999', [245.5, 90, 999]],
    ['1:02:03,75 x', [3723, 75]],
    ['', []],
  ])('reads the cut points %j', (text, points) => {
    expect(parseCutPoints(text)).toEqual(points);
  });

  it('counts parts by duration, then by cut points, and sends the options as chosen', async () => {
    const { split } = await withFile();
    expect(screen.getByText('Durata 0:10.0')).toBeTruthy();
    expect(button().textContent).toBe('Dividi in 1 parti');
    fireEvent.change(screen.getByRole('spinbutton'), { target: { value: '3' } });
    expect(button().textContent).toBe('Dividi in 4 parti');
    fireEvent.click(screen.getByText('In punti precisi'));
    expect(button().disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText('1:30, 4:05'), { target: { value: '4:05.5; 1:30' } });
    expect(button().textContent).toBe('Dividi in 3 parti');
    fireEvent.click(button());
    await act(settle);
    expect(split).toHaveBeenCalledWith(
      '/v/film.mp4',
      { mode: 'times', segmentSeconds: 3, times: [245.5, 90], cueFile: null, reencode: false, outputDir: null },
      expect.anything(),
    );
  });

  it('needs a CUE file in CUE mode and names its switch for FLAC', async () => {
    await withFile();
    fireEvent.click(screen.getByText('File CUE'));
    expect(button().textContent).toBe('Dividi');
    expect(button().disabled).toBe(true);
    expect(screen.getByText('Converti le tracce in FLAC')).toBeTruthy();
    expect(screen.getByText('Trascina qui il file .cue')).toBeTruthy();
  });
});
