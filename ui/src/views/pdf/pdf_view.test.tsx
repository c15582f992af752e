import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { deferred, settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { PdfView } from './PdfView';

afterEach(cleanup);

const button = () => screen.getByText('Esporta pagine') as HTMLButtonElement;
const select = (label: string) =>
  screen.getByText(label).closest('label')!.querySelector('select') as HTMLSelectElement;

describe('PDF → immagini', () => {
  it('takes PDFs from the dialog with its filter and from drops of .pdf paths only', async () => {
    const app = renderApp(<PdfView />);
    expect(screen.getByText('Esporta le pagine di un PDF come immagini.')).toBeTruthy();
    expect(button().disabled).toBe(true);

    app.transport.openAnswers.push(['/d/Relazione.pdf']);
    fireEvent.click(screen.getByText('Scegli…', { selector: '.filepick-empty button' }));
    await act(settle);
    expect(app.transport.openRequests[0]).toMatchObject({
      multiple: true,
      filters: [{ name: 'PDF', extensions: ['pdf'] }],
    });

    app.pointAt(app.view.container.querySelector('.filepick'));
    act(() => app.transport.drag({ type: 'drop', paths: ['/d/Scansione.PDF', '/d/foto.jpg', '/d/pdf'], x: 1, y: 1 }));
    const names = [...app.view.container.querySelectorAll('.fname')].map((node) => node.textContent);
    expect(names).toEqual(['Relazione.pdf', 'Scansione.PDF']);
    expect(button().disabled).toBe(false);
  });

  it('offers the formats and resolutions, and the quality only for JPEG and WebP', () => {
    renderApp(<PdfView />);
    const format = select('Formato');
    const resolution = select('Risoluzione');
    expect([...format.options].map((option) => option.text)).toEqual(['PNG', 'JPEG', 'WebP']);
    expect(format.value).toBe('png');
    expect([...resolution.options].map((option) => option.text)).toEqual(
      ['72 DPI', '100 DPI', '150 DPI', '200 DPI', '300 DPI', '600 DPI'],
    );
    expect(resolution.value).toBe('150');
    expect(screen.queryByText('Qualità')).toBeNull();
    fireEvent.change(format, { target: { value: 'jpg' } });
    expect(screen.getByText('Qualità')).toBeTruthy();
    expect(screen.getByText('90')).toBeTruthy();
    expect((screen.getByPlaceholderText('tutte') as HTMLInputElement).value).toBe('');
    expect(screen.getByText('Vuoto = tutte. Esempi: 1-3, 5, 10-')).toBeTruthy();
  });

  it('starts one running job per PDF at once; a failed one does not stop the other', async () => {
    const app = renderApp(<PdfView />);
    const reads = new Map<string, ReturnType<typeof deferred<unknown>>>();
    app.transport.on('fs_read_bytes', (args) => {
      const answer = deferred<unknown>();
      reads.set(args.path as string, answer);
      return answer.promise;
    });
    app.transport.openAnswers.push(['/d/a.pdf', '/d/b.pdf']);
    fireEvent.click(screen.getByText('Scegli…', { selector: '.filepick-empty button' }));
    await act(settle);
    fireEvent.click(button());
    await act(settle);

    expect([...reads.keys()]).toEqual(['/d/a.pdf', '/d/b.pdf']);
    const jobs = () => app.store.getState().toolJobs;
    expect(jobs().map((entry) => [entry.type, entry.label, entry.job.status])).toEqual([
      ['pdf', 'b.pdf', 'running'],
      ['pdf', 'a.pdf', 'running'],
    ]);
    expect(app.view.container.querySelector('.tool-job [title="Annulla"]')).toBeNull();

    await act(async () => {
      reads.get('/d/b.pdf')!.reject('/d/b.pdf: Permission denied (os error 13)');
      await settle();
    });
    expect(jobs().map((entry) => entry.job.status)).toEqual(['error', 'running']);
    expect(jobs()[0].job.error).toBe('/d/b.pdf: Permission denied (os error 13)');
  });
});
