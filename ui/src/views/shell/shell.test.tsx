import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { JobStatus } from '../../queue/job_types';
import { SETTINGS_PATH, testCaps } from '../../test/app_harness';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import type { ToolJob, ToolType } from '../../store/state';
import { AppShell } from './AppShell';
import { SettingsView } from './SettingsView';
import { ToolLayout } from './ToolLayout';

afterEach(cleanup);

const toolJob = (type: ToolType, status: JobStatus, n: number): ToolJob => {
  const id = `${type}:${n}`;
  return { id, type, label: `Lavoro ${n}`, job: { id, status, progress: 0.3 } };
};

function navLabels(container: HTMLElement) {
  return [...container.querySelectorAll('.nav')].map((nav) => nav.textContent);
}

describe('AppShell', () => {
  it('shows the brand and the twelve entries, Converti first and active', () => {
    const { view } = renderApp(<AppShell />);
    expect(view.container.querySelector('.brand')!.textContent).toBe('Morfanto');
    expect(navLabels(view.container)).toEqual([
      'Converti', 'Unisci', 'Dividi', 'Estrai tracce', 'Slideshow', 'Analisi audio', 'Preset → LUT',
      'Trascrivi', 'Testo da immagine', 'Testo → voce', 'PDF → immagini', 'Impostazioni',
    ]);
    const active = view.container.querySelectorAll('.nav.active');
    expect([...active].map((nav) => nav.textContent)).toEqual(['Converti']);
    expect(view.container.querySelector('.nav.bottom')!.textContent).toBe('Impostazioni');
    expect(view.container.querySelector('.content .convert .toolbar')).not.toBeNull();
  });

  it('switches views on click and changes nothing else', () => {
    const { view, store } = renderApp(<AppShell />);
    const before = store.getState();
    fireEvent.click(screen.getByText('Unisci'));
    expect(store.getState()).toEqual({ ...before, view: 'merge' });
    expect(view.container.querySelector('.content h2')!.textContent).toBe('Unisci');
    expect(view.container.querySelector('.nav.active')!.textContent).toBe('Unisci');
  });

  it('shows activity dots for views with waiting or running work only', async () => {
    const { view, store } = renderApp(<AppShell />);
    act(() =>
      store.setState({
        toolJobs: [toolJob('merge', 'queued', 1), toolJob('pdf', 'running', 2), toolJob('split', 'done', 3), toolJob('ocr', 'error', 4)],
      }),
    );
    const dotted = () => [...view.container.querySelectorAll('.nav')].filter((nav) => nav.querySelector('.dot')).map((nav) => nav.textContent);
    expect(dotted()).toEqual(['Unisci', 'PDF → immagini']);
    await act(() => store.addFiles(['/v/a.mov']));
    expect(dotted()).toEqual(['Unisci', 'PDF → immagini']);
    act(() => store.setState((state) => ({ items: state.items.map((item) => ({ ...item, job: { id: 'x', status: 'queued', progress: 0 } })) })));
    expect(dotted()).toEqual(['Converti', 'Unisci', 'PDF → immagini']);
  });

  it('shows the drop overlay in the Convert view only while files are dragged over the window', () => {
    const { view, transport, store } = renderApp(<AppShell />);
    const overlay = () => view.container.querySelector('.drop-overlay') as HTMLElement | null;
    expect(overlay()!.hidden).toBe(true);
    act(() => transport.drag({ type: 'enter', paths: ['/a.mp4'], x: 1, y: 1 }));
    expect(overlay()!.hidden).toBe(false);
    act(() => transport.drag({ type: 'leave' }));
    expect(overlay()!.hidden).toBe(true);
    act(() => store.setState({ view: 'merge' }));
    act(() => transport.drag({ type: 'enter', paths: ['/a.mp4'], x: 1, y: 1 }));
    expect(overlay()).toBeNull();
  });

  it('has one tile per existing favourite, in order, and a drop on a tile starts the files with its preset', async () => {
    const { view, transport, store, pointAt, services } = renderApp(<AppShell />);
    act(() => store.setState({ favorites: ['mp3', 'user-gone', 'gif'] }));
    const tiles = [...view.container.querySelectorAll('.drop-tile')];
    expect(tiles.map((tile) => tile.textContent)).toEqual(['MP3converti subito', 'GIF animataconverti subito']);
    const convert = vi.spyOn(services, 'convert').mockResolvedValue();
    pointAt(tiles[0]);
    act(() => transport.drag({ type: 'enter', paths: ['/a/x.flac'], x: 1, y: 1 }));
    expect(tiles[0].className).toBe('drop-tile hover');
    act(() => transport.drag({ type: 'drop', paths: ['/a/x.flac'], x: 1, y: 1 }));
    await settle();
    expect(store.getState().items.map((item) => item.settings.presetId)).toEqual(['mp3']);
    expect(convert).toHaveBeenCalledTimes(1);
  });

  it('a drop on the main target adds the files without starting them', async () => {
    const { view, transport, store, pointAt, services } = renderApp(<AppShell />);
    const convert = vi.spyOn(services, 'convert');
    pointAt(view.container.querySelector('.drop-main'));
    act(() => transport.drag({ type: 'drop', paths: ['/v/a.mp4', '/i/b.png'], x: 1, y: 1 }));
    await settle();
    expect(store.getState().items.map((item) => [item.path, item.settings.presetId])).toEqual([
      ['/v/a.mp4', 'mp4-h264'],
      ['/i/b.png', 'img-jpg'],
    ]);
    expect(convert).not.toHaveBeenCalled();
  });

  it.each([
    ['enter and drop in one batch', ['enter', 'drop']],
    ['a drop with no enter', ['drop']],
  ] as const)('%s lands on the overlay, not on the view beneath', async (_, sequence) => {
    const { view, transport, store, pointAt } = renderApp(<AppShell />);
    const beneath = view.container.querySelector('.content .convert');
    pointAt(view.container.querySelector('.drop-main'), beneath);
    act(() => {
      for (const type of sequence) transport.drag({ type, paths: ['/v/a.mp4'], x: 1, y: 1 });
    });
    await settle();
    expect(store.getState().items.map((item) => item.path)).toEqual(['/v/a.mp4']);
    expect((view.container.querySelector('.drop-overlay') as HTMLElement).hidden).toBe(true);
  });
});

describe('SettingsView', () => {
  it.each([
    ['', 2],
    ['12', 8],
    ['0', 1],
    ['3', 3],
  ])('typing %j sets the concurrency to %j, saved and given to the queue', async (typed, expected) => {
    const { view, store, queue, savedSettings } = renderApp(<SettingsView />);
    const input = view.container.querySelector<HTMLInputElement>('input[type=number]')!;
    fireEvent.change(input, { target: { value: typed } });
    expect(store.getState().concurrency).toBe(expected);
    expect(queue.concurrency).toBe(expected);
    // What was typed stays while editing; leaving the field shows the value in use.
    expect(input.value).toBe(typed);
    fireEvent.blur(input);
    expect(input.value).toBe(String(expected));
    await settle();
    expect(savedSettings().concurrency).toBe(expected);
  });

  it('unchecking and rechecking a favourite moves it to the end', async () => {
    const { store, disk } = renderApp(<SettingsView />);
    const box = () => within(screen.getByText('MP4 (H.264)')).getByRole('checkbox');
    expect((box() as HTMLInputElement).checked).toBe(true);
    fireEvent.click(box());
    expect(store.getState().favorites).not.toContain('mp4-h264');
    fireEvent.click(box());
    expect(store.getState().favorites.at(-1)).toBe('mp4-h264');
    await settle();
    expect(JSON.parse(disk.get(SETTINGS_PATH)!).favorites.at(-1)).toBe('mp4-h264');
  });

  it('clicking a favourite name toggles that favourite alone', () => {
    const { store } = renderApp(<SettingsView />);
    const before = store.getState().favorites;
    fireEvent.click(screen.getByText('FLAC'));
    expect(store.getState().favorites).toEqual([...before, 'flac']);
  });

  it('shows the system lines while detecting and once known', () => {
    const { view, store } = renderApp(<SettingsView />);
    const lines = () => [...view.container.querySelectorAll('.sysinfo li')].map((li) => li.textContent);
    expect(lines()).toEqual(['Rilevamento…', 'Encoder hardware: …', 'AV1: …', 'Sintesi vocale: …']);
    act(() => store.setState({ caps: testCaps }));
    expect(lines()).toEqual(['ffmpeg version 5.1', 'Encoder hardware: nessuno disponibile', 'AV1: libsvtav1', 'Sintesi vocale: disponibile']);
    act(() => store.setState({ caps: { ...testCaps, hwEncoders: ['h264_nvenc', 'hevc_nvenc'], av1Encoder: null, ttsAvailable: false } }));
    expect(lines().slice(1)).toEqual(['Encoder hardware: h264_nvenc, hevc_nvenc', 'AV1: non disponibile', 'Sintesi vocale: non disponibile']);
  });
});

describe('ToolLayout and ToolJobList', () => {
  it('lists the jobs of its type, with stop buttons except for PDF jobs, and "Pulisci" for finished ones', () => {
    const { view, store, services } = renderApp(
      <ToolLayout type="merge" title="Unisci" intro="Unisci più file" actions={<button type="button">Avvia</button>} />,
    );
    expect(screen.getByText('Nessun lavoro ancora.')).toBeTruthy();
    expect(screen.queryByText('Pulisci')).toBeNull();
    const cancel = vi.spyOn(services, 'cancel');
    act(() => store.setState({ toolJobs: [toolJob('merge', 'running', 1), toolJob('pdf', 'running', 2), toolJob('merge', 'done', 3), toolJob('merge', 'queued', 4)] }));
    const entries = [...view.container.querySelectorAll('.tool-job')];
    expect(entries.map((entry) => entry.className)).toEqual(['tool-job running', 'tool-job done', 'tool-job queued']);
    expect(entries.map((entry) => entry.querySelector('[title="Annulla"]') !== null)).toEqual([true, false, true]);
    fireEvent.click(within(entries[0] as HTMLElement).getByTitle('Annulla'));
    expect(cancel).toHaveBeenCalledWith('merge:1');
    fireEvent.click(screen.getByText('Pulisci'));
    expect(store.getState().toolJobs.map((entry) => entry.id)).toEqual(['merge:1', 'pdf:2', 'merge:4']);
    expect(screen.queryByText('Pulisci')).toBeNull();
  });

  it('a failed job shows the last line of its error, hints the whole text and copies it', async () => {
    const { view, store } = renderApp(<ToolLayout type="merge" title="Unisci" intro="" />);
    const error = 'Unione non riuscita\n/home/anna/uscita.mp4: No space left on device';
    act(() => store.setState({ toolJobs: [{ ...toolJob('merge', 'error', 1), job: { id: 'merge:1', status: 'error', progress: 0, error } }] }));
    const entry = view.container.querySelector('.tool-job.error') as HTMLElement;
    const line = entry.querySelector('.row-status .err')!;
    expect(line.textContent).toBe('Errore: /home/anna/uscita.mp4: No space left on device');
    expect(line.getAttribute('title')).toBe(error);
    fireEvent.click(within(entry).getByText('Copia'));
    await act(settle);
    expect(await navigator.clipboard.readText()).toBe(error);
  });

  it('never offers to stop a running PDF job', () => {
    const { view, store } = renderApp(<ToolLayout type="pdf" title="PDF → immagini" intro="" />);
    act(() => store.setState({ toolJobs: [toolJob('pdf', 'running', 1)] }));
    expect(view.container.querySelector('[title="Annulla"]')).toBeNull();
  });
});
