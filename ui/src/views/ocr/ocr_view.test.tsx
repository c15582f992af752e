import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ToolOptions } from '../../services/engines';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { OcrView } from './OcrView';

afterEach(cleanup);

function renderView() {
  const started: ToolOptions[] = [];
  const ocr = vi.fn((options: ToolOptions) => {
    started.push(options);
    return Promise.resolve([]);
  });
  return { ...renderApp(<OcrView />, { engines: { ocr } }), started };
}

const action = () => screen.getByRole('button', { name: 'Riconosci testo' }) as HTMLButtonElement;
const toggle = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

async function chooseFiles(app: ReturnType<typeof renderView>, paths: string[]) {
  app.transport.openAnswers.push(paths);
  fireEvent.click(app.view.container.querySelector('.filepick button')!);
  await act(settle);
}

describe('Testo da immagine (OCR)', () => {
  it('starts one job for all images, labelled by their number, with the languages in switch order', async () => {
    const app = renderView();
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Testo da immagine (OCR)');
    expect(action().disabled).toBe(true);
    await chooseFiles(app, ['/s/a.png', '/s/b.jpg', '/s/c.tiff']);
    expect(app.transport.openRequests[0].filters?.[0].name).toBe('Immagini');
    fireEvent.click(toggle('Italiano'));
    fireEvent.click(toggle('Italiano'));
    fireEvent.click(action());
    await act(settle);
    expect(app.started).toEqual([{ files: ['/s/a.png', '/s/b.jpg', '/s/c.tiff'], languages: ['eng', 'ita'], outputDir: null }]);
    expect(app.store.getState().toolJobs.map((job) => [job.type, job.label])).toEqual([['ocr', '3 immagini']]);
  });

  it('labels a single image by its name, and cannot start without a language', async () => {
    const app = renderView();
    await chooseFiles(app, ['/s/scansione.png']);
    fireEvent.click(toggle('Italiano'));
    fireEvent.click(toggle('Inglese'));
    expect(action().disabled).toBe(true);
    fireEvent.click(toggle('Inglese'));
    fireEvent.click(action());
    await act(settle);
    expect(app.started).toEqual([{ files: ['/s/scansione.png'], languages: ['eng'], outputDir: null }]);
    expect(app.store.getState().toolJobs[0].label).toBe('scansione.png');
  });
});
