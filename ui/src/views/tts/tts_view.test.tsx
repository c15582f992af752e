import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ToolOptions } from '../../services/engines';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { TtsView } from './TtsView';

afterEach(cleanup);

const VOICES = [
  { id: 'English (America)', label: 'English (America) (en-us)' },
  { id: 'Voce', label: 'Voce (it_IT)' },
];

async function renderView(voices: () => unknown = () => VOICES) {
  const started: ToolOptions[] = [];
  const tts = vi.fn((options: ToolOptions) => {
    started.push(options);
    return Promise.resolve([]);
  });
  const app = renderApp(<TtsView />, { engines: { tts }, commands: { voices } });
  await act(settle);
  return { ...app, started };
}

const text = () => screen.getByPlaceholderText('Scrivi o incolla il testo da leggere…') as HTMLTextAreaElement;
const select = (label: string) => screen.getByLabelText(label) as HTMLSelectElement;
const action = () => screen.getByRole('button', { name: 'Crea audio' }) as HTMLButtonElement;

describe('Testo → voce', () => {
  it('fills the voices and picks the Italian one; the reading time follows the words and the speed', async () => {
    await renderView();
    expect([...select('Voce').options].map((option) => option.text)).toEqual([
      'Predefinita di sistema', 'English (America) (en-us)', 'Voce (it_IT)',
    ]);
    expect(select('Voce').value).toBe('Voce');
    expect(text().getAttribute('rows')).toBe('10');
    expect(action().disabled).toBe(true);
    fireEvent.change(text(), { target: { value: ' '.repeat(3) } });
    expect(action().disabled).toBe(true);
    expect(screen.queryByText(/parole/)).toBeNull();
    fireEvent.change(text(), { target: { value: Array(300).fill('parola').join(' ') } });
    fireEvent.change(screen.getByRole('slider'), { target: { value: '1.5' } });
    expect(screen.getByText('300 parole · circa 1:20')).toBeTruthy();
    expect(screen.getByText('1.50×')).toBeTruthy();
    expect([...select('Formato').options].map((option) => option.text)).toEqual(['MP3', 'AAC (M4A)', 'WAV']);
  });

  it('keeps the system voice without an Italian one, and when the voices cannot be read', async () => {
    await renderView(() => [VOICES[0]]);
    expect(select('Voce').value).toBe('');
    cleanup();
    await renderView(() => {
      throw 'morfanto-say non trovato';
    });
    expect([...select('Voce').options].map((option) => option.text)).toEqual(['Predefinita di sistema']);
  });

  it('asks where to save with the format\'s name and filter, then starts a job named by the file', async () => {
    const app = await renderView();
    fireEvent.change(text(), { target: { value: 'Ciao a tutti' } });
    fireEvent.change(select('Formato'), { target: { value: 'wav' } });
    app.transport.saveAnswer = '/home/u/Saluto.wav';
    fireEvent.click(action());
    await act(settle);
    expect(app.transport.saveRequests).toEqual([
      { defaultPath: 'Narrazione.wav', filters: [{ name: 'WAV', extensions: ['wav'] }] },
    ]);
    expect(app.started).toEqual([
      { text: 'Ciao a tutti', voice: 'Voce', rate: 1, format: 'wav', output: '/home/u/Saluto.wav' },
    ]);
    expect(app.store.getState().toolJobs.map((job) => [job.type, job.label])).toEqual([['tts', 'Saluto.wav']]);
  });

  it('leaves the voice out for the system voice, and starts nothing when the dialog is cancelled', async () => {
    const app = await renderView();
    fireEvent.change(text(), { target: { value: 'Ciao' } });
    fireEvent.change(select('Voce'), { target: { value: '' } });
    fireEvent.click(action());
    await act(settle);
    expect(app.store.getState().toolJobs).toEqual([]);
    app.transport.saveAnswer = '/v/Narrazione.mp3';
    fireEvent.click(action());
    await act(settle);
    expect(app.started).toEqual([{ text: 'Ciao', rate: 1, format: 'mp3', output: '/v/Narrazione.mp3' }]);
    expect('voice' in app.started[0]).toBe(false);
  });
});
