// The split view: parts counted on its button, cut points read from text, and the job's options.
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { SplitView } from './SplitView';
import { cutPointsProblem, parseCutPoints, partCount, splitButtonText } from './split_texts';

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

  it.each([
    ['every 60 s of 300 s', 'duration', 300, 60, [], 5, 'Dividi in 5 parti'],
    ['every 60 s of 10 s', 'duration', 10, null, [], 1, 'Dividi in 1 parte'],
    ['duration unknown', 'duration', undefined, 60, [], null, 'Dividi'],
    ['points partly outside', 'times', 300, 60, [245.5, 90, 999], 3, 'Dividi in 3 parti'],
    ['a point past the end', 'times', 37, 60, [50], null, 'Dividi'],
    ['a point, duration unknown', 'times', undefined, 60, [5], null, 'Dividi'],
    ['CUE sheet', 'cue', 300, 60, [], null, 'Dividi'],
  ])('counts the parts of %s', (_, mode, duration, seconds, points, parts, text) => {
    expect(partCount(mode, duration, seconds, points)).toBe(parts);
    expect(splitButtonText(parts)).toBe(text);
  });

  it.each([
    ['no probe yet', null, [5], null],
    ['nothing typed', { duration: 37 }, [], null],
    ['a point inside', { duration: 37 }, [50, 5], null],
    ['no point inside', { duration: 37 }, [50, 0], 'Nessun punto di taglio cade entro la durata del file'],
    ['unknown duration', {}, [5], 'La durata del file non è nota: non si può dividere in punti precisi'],
  ])('says why cut points cannot be used: %s', (_, probe, points, problem) => {
    expect(cutPointsProblem(probe, points)).toBe(problem);
  });

  it('counts parts by duration, then by the cut points inside the file, and sends the options as chosen', async () => {
    const { split } = await withFile();
    expect(screen.getByText('Durata 0:10.0')).toBeTruthy();
    expect(button().textContent).toBe('Dividi in 1 parte');
    fireEvent.change(screen.getByRole('spinbutton'), { target: { value: '3' } });
    expect(button().textContent).toBe('Dividi in 4 parti');
    fireEvent.click(screen.getByText('In punti precisi'));
    expect(button().disabled).toBe(true);
    const points = screen.getByPlaceholderText('1:30, 4:05');
    fireEvent.change(points, { target: { value: '0:50' } });
    expect(button().textContent).toBe('Dividi');
    expect(button().disabled).toBe(true);
    expect(screen.getByText('Nessun punto di taglio cade entro la durata del file')).toBeTruthy();
    fireEvent.change(points, { target: { value: '7.5; 0:50 , 2.5' } });
    expect(button().textContent).toBe('Dividi in 3 parti');
    expect(screen.queryByText(/Nessun punto di taglio/)).toBeNull();
    fireEvent.click(button());
    await act(settle);
    expect(split).toHaveBeenCalledWith(
      '/v/film.mp4',
      { mode: 'times', segmentSeconds: 3, times: [7.5, 50, 2.5], cueFile: null, reencode: false, outputDir: null },
      expect.anything(),
    );
  });

  it('holds the part length to at least a second: the count and the job use the length shown', async () => {
    const { split } = await withFile();
    const field = screen.getByRole('spinbutton') as HTMLInputElement;
    for (const [typed, parts] of [['0.001', 'Dividi in 10 parti'], ['-5', 'Dividi in 10 parti'], ['2.5', 'Dividi in 4 parti']]) {
      fireEvent.change(field, { target: { value: typed } });
      expect(button().textContent).toBe(parts);
    }
    fireEvent.change(field, { target: { value: '0' } });
    fireEvent.blur(field);
    expect(field.value).toBe('1');
    fireEvent.click(button());
    await act(settle);
    expect(split).toHaveBeenCalledWith('/v/film.mp4', expect.objectContaining({ segmentSeconds: 1 }), expect.anything());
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
