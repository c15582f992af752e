import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ToolOptions } from '../../services/engines';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { TranscribeView } from './TranscribeView';

afterEach(cleanup);

function renderView() {
  const started: ToolOptions[] = [];
  const transcribe = vi.fn((options: ToolOptions) => {
    started.push(options);
    return Promise.resolve([]);
  });
  const app = renderApp(<TranscribeView />, { engines: { transcribe } });
  return { ...app, started };
}

const action = () => screen.getByRole('button', { name: /^Trascrivi/ }) as HTMLButtonElement;
const select = (label: string) => screen.getByLabelText(label) as HTMLSelectElement;
const toggle = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

async function chooseFiles(app: ReturnType<typeof renderView>, paths: string[]) {
  app.transport.openAnswers.push(paths);
  fireEvent.click(app.view.container.querySelector('.filepick button')!);
  await act(settle);
}

describe('Trascrivi', () => {
  it('offers the models and languages with their defaults, and starts nothing without files', () => {
    renderView();
    expect(screen.getByText('Trascina qui audio o video')).toBeTruthy();
    expect([...select('Modello').options].map((option) => option.text)).toEqual([
      'Tiny – velocissimo (≈75 MB)',
      'Base – veloce (≈150 MB)',
      'Small – consigliato (≈500 MB)',
      'Medium – il più preciso, lento (≈1,5 GB)',
    ]);
    expect(select('Modello').value).toBe('small');
    expect([...select('Lingua parlata').options].map((option) => option.text)).toEqual([
      'Rileva automaticamente', 'Italiano', 'Inglese', 'Francese', 'Tedesco', 'Spagnolo', 'Portoghese',
    ]);
    expect(select('Lingua parlata').value).toBe('italian');
    expect([toggle('Sottotitoli SRT').checked, toggle('Sottotitoli WebVTT').checked, toggle('Testo semplice').checked])
      .toEqual([true, false, true]);
    expect(action().textContent).toBe('Trascrivi ');
    expect(action().disabled).toBe(true);
  });

  it('asks for audio and video files and starts one job per file with the choices at the press', async () => {
    const app = renderView();
    await chooseFiles(app, ['/a/intervista.mp3', '/a/lezione.mp4']);
    expect(app.transport.openRequests[0].filters?.[0].name).toBe('Audio e video');
    expect(action().textContent).toBe('Trascrivi 2 file');
    fireEvent.change(select('Modello'), { target: { value: 'tiny' } });
    fireEvent.change(select('Lingua parlata'), { target: { value: 'english' } });
    // Switching SubRip off and on again puts it after the text file.
    fireEvent.click(toggle('Sottotitoli SRT'));
    fireEvent.click(toggle('Sottotitoli SRT'));
    fireEvent.click(toggle('Sottotitoli WebVTT'));
    fireEvent.click(action());
    await act(settle);
    expect(app.started).toEqual([
      { file: '/a/intervista.mp3', model: 'tiny', language: 'english', formats: ['txt', 'srt', 'vtt'], outputDir: null },
      { file: '/a/lezione.mp4', model: 'tiny', language: 'english', formats: ['txt', 'srt', 'vtt'], outputDir: null },
    ]);
    expect(app.store.getState().toolJobs.map((job) => [job.type, job.label])).toEqual([
      ['transcribe', 'lezione.mp4'],
      ['transcribe', 'intervista.mp3'],
    ]);
  });

  it('sends the chosen folder, and cannot start without a format', async () => {
    const app = renderView();
    await chooseFiles(app, ['/a/intervista.mp3']);
    expect(action().textContent).toBe('Trascrivi ');
    app.transport.openAnswers.push('/uscita');
    fireEvent.click(app.view.container.querySelector('.dirpick button')!);
    await act(settle);
    fireEvent.click(toggle('Sottotitoli SRT'));
    fireEvent.click(toggle('Testo semplice'));
    expect(action().disabled).toBe(true);
    fireEvent.click(toggle('Testo semplice'));
    fireEvent.click(action());
    await act(settle);
    expect(app.started).toEqual([
      { file: '/a/intervista.mp3', model: 'small', language: 'italian', formats: ['txt'], outputDir: '/uscita' },
    ]);
  });
});
