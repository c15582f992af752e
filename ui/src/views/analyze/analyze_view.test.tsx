import { act, fireEvent, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { AudioAnalysis } from '../../tools/analyze/audio_analysis';
import { renderSpectrogramPng } from '../../tools/analyze/spectrogram_png';
import { renderApp } from '../../test/render_app';
import { AnalyzeView } from './AnalyzeView';

// The web view's canvas encodes the exported picture; the test page has none.
vi.mock('../../tools/analyze/spectrogram_png', () => ({
  renderSpectrogramPng: vi.fn(() => Promise.resolve(new Uint8Array([137, 80, 78, 71]))),
}));

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

function result(path: string): AudioAnalysis {
  const name = path.slice(path.lastIndexOf('/') + 1);
  return {
    file: path, name, codec: 'flac', lossless: true, sampleRate: 44100, channels: 2, duration: 10, size: 4096,
    cutoffHz: 16000, clippedSamples: 0, lufs: -14.5, verdict: 'bad', estimate: 'Simile a MP3 128 kbps',
    verdictText: 'Probabile falso lossless: il formato è FLAC, ma le frequenze si fermano a 16.0 kHz. È stato ricavato da un file compresso.',
    spectrogram: 'data:image/png;base64,AAAA',
  };
}

function setup() {
  const gates = new Map<string, () => void>();
  const analyze = (path: string) =>
    path.endsWith('rotto.flac')
      ? Promise.reject(new Error('Il file non contiene audio'))
      : new Promise<AudioAnalysis>((resolve) => gates.set(path, () => resolve(result(path))));
  const app = renderApp(<AnalyzeView />, { engines: { analyze } });
  return { ...app, gates };
}

const cards = (container: HTMLElement) => [...container.querySelectorAll('.an-card')] as HTMLElement[];

describe('the analysis view', () => {
  it('shows a card at once, then its verdict, metrics and spectrogram; the header collapses it', async () => {
    const { view, store, gates } = setup();
    const screen = within(view.container);
    act(() => void store.analyzeFiles(['/m/brano.flac', '/m/rotto.flac'], false));
    await settle();
    const [loading, failed] = cards(view.container);
    expect(loading.textContent).toContain('brano.flac');
    expect(loading.textContent).toContain('Analisi in corso…');
    expect(failed.textContent).toContain('Il file non contiene audio');

    await act(async () => gates.get('/m/brano.flac')!());
    const card = cards(view.container)[0];
    expect(card.querySelector('.verdict')!.textContent).toBe('Simile a MP3 128 kbps');
    expect(card.querySelector('.verdict-text')!.textContent).toContain('Probabile falso lossless');
    expect(card.querySelector('img.spectrogram')!.getAttribute('title')).toBe('Clic per ingrandire');
    expect(card.querySelectorAll('.metric')).toHaveLength(11);
    expect(card.querySelector('.spectrogram-note')).toBeNull();

    fireEvent.click(screen.getByTitle('Comprimi'));
    const collapsed = cards(view.container)[0];
    expect(collapsed.querySelector('.metrics')).toBeNull();
    expect(collapsed.querySelector('.an-sub')!.textContent).toBe('FLAC · 44.1 kHz · taglio 16 kHz · -14.5 LUFS');
    expect(screen.getByTitle('Espandi')).toBeTruthy();
  });

  it('offers "Comprimi tutte" while a card is expanded, "Espandi tutte" after, and "Pulisci"', async () => {
    const { store, view } = setup();
    const screen = within(view.container);
    act(() => void store.analyzeFiles(['/m/uno.flac'], false));
    expect(screen.queryByText('Comprimi tutte')).toBeNull();
    act(() => void store.analyzeFiles(['/m/due.flac'], false));
    fireEvent.click(screen.getByText('Comprimi tutte'));
    expect(store.getState().analyses.every((card) => card.collapsed)).toBe(true);
    fireEvent.click(screen.getByText('Espandi tutte'));
    expect(store.getState().analyses.every((card) => !card.collapsed)).toBe(true);
    fireEvent.click(screen.getByText('Pulisci'));
    expect(store.getState().analyses).toEqual([]);
  });

  it('says under the spectrogram what it leaves out', async () => {
    const note = 'Durata sconosciuta: lo spettrogramma mostra al più i primi 11:39.';
    const app = renderApp(<AnalyzeView />, {
      engines: { analyze: (path: string) => Promise.resolve({ ...result(path), spectrogramNote: note }) },
    });
    act(() => void app.store.analyzeFiles(['/m/flusso.aac'], false));
    await settle();
    expect(app.view.container.querySelector('img.spectrogram + .spectrogram-note')!.textContent).toBe(note);
  });

  it('zooms a spectrogram on click and closes the zoom on a click', async () => {
    const { view, store, gates } = setup();
    act(() => void store.analyzeFiles(['/m/brano.flac'], false));
    await settle();
    await act(async () => gates.get('/m/brano.flac')!());
    fireEvent.click(view.container.querySelector('img.spectrogram')!);
    const zoom = view.container.querySelector('.spec-zoom') as HTMLElement;
    expect(zoom.querySelector('img')!.getAttribute('alt')).toBe('Spettrogramma');
    fireEvent.click(zoom);
    expect(view.container.querySelector('.spec-zoom')).toBeNull();
  });

  it('takes dropped audio and video files only, shows its overlay while dragging over the view', async () => {
    const { view, store, transport, pointAt } = setup();
    pointAt(view.container.querySelector('.analyses'));
    act(() => transport.drag({ type: 'enter', paths: ['/x/foto.jpg'], x: 5, y: 5 }));
    expect(view.container.querySelector('.analyze-drop')!.textContent).toBe('Rilascia per analizzare');
    act(() => transport.drag({ type: 'drop', paths: ['/x/foto.jpg', '/x/voce.mp3', '/x/film.mkv'], x: 5, y: 5 }));
    expect(view.container.querySelector('.analyze-drop')).toBeNull();
    expect(store.getState().analyses.map((card) => card.path)).toEqual(['/x/voce.mp3', '/x/film.mkv']);
    expect(store.getState().view).toBe('convert');
  });

  it('shows on the card why "Salva spettrogramma" failed, with the path, and reveals nothing', async () => {
    const { view, store, gates, transport } = setup();
    transport.on('reveal', () => null);
    act(() => void store.analyzeFiles(['/m/brano.flac'], false));
    await settle();
    await act(async () => gates.get('/m/brano.flac')!());
    const save = async (path: string) => {
      transport.saveAnswer = path;
      fireEvent.click(within(view.container).getByText('Salva spettrogramma'));
      await settle();
      return cards(view.container)[0].querySelector('.err')?.textContent;
    };

    // A full disk: the core's text names the path already.
    transport.on('fs_write_bytes', () => {
      throw '/pieno/brano.png: File too large (os error 27)';
    });
    expect(await save('/pieno/brano.png')).toBe('/pieno/brano.png: File too large (os error 27)');
    // A folder that cannot be made: its text does not.
    transport.on('fs_mkdirp', () => {
      throw 'Not a directory (os error 20)';
    });
    expect(await save('/m/note.txt/brano.png')).toBe('/m/note.txt/brano.png: Not a directory (os error 20)');
    expect(transport.saveRequests[0].defaultPath).toBe('/m/brano - spettrogramma.png');
    expect(transport.callsOf('reveal')).toEqual([]);

    // The picture that cannot be made; shown on a collapsed card too.
    transport.on('fs_mkdirp', () => null);
    vi.mocked(renderSpectrogramPng).mockRejectedValueOnce(new Error('Impossibile creare il PNG'));
    fireEvent.click(within(view.container).getByTitle('Comprimi'));
    expect(await save('/m/brano.png')).toBe('/m/brano.png: Impossibile creare il PNG');

    // Saved: the message goes, the file is shown.
    const written: string[] = [];
    transport.on('fs_write_bytes', (_, call) => {
      written.push(decodeURIComponent(call.headers!['x-path']));
      return null;
    });
    expect(await save('/m/brano.png')).toBeUndefined();
    expect(written).toEqual(['/m/brano.png']);
    expect(transport.callsOf('reveal').map((call) => call.args)).toEqual([{ path: '/m/brano.png' }]);
  });

  it('closes a card with its close button', async () => {
    const { view, store } = setup();
    act(() => void store.analyzeFiles(['/m/uno.flac'], false));
    fireEvent.click(view.container.querySelector('button[title="Chiudi"]')!);
    expect(store.getState().analyses).toEqual([]);
  });
});
