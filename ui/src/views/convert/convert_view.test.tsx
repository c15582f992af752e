import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { JobState } from '../../queue/job_types';
import type { Capabilities } from '../../services/capabilities';
import type { Engines } from '../../services/engines';
import { defaultSettings, type ConversionSettings } from '../../services/presets/conversion_settings';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { START_PAST_END_TEXT } from '../../tools/convert/trim_problem';
import { ConvertView } from './ConvertView';
import { editsSummary, hardwareLabel, selectionAfterClick } from './convert_texts';

afterEach(cleanup);

const rows = (container: HTMLElement) => [...container.querySelectorAll<HTMLElement>('.queue .row')];
const titles = (container: HTMLElement) => rows(container).map((row) => row.querySelector('.row-title')!.textContent);

async function withFiles(paths: string[], probes: Record<string, unknown[]> = {}, engines: Partial<Engines> = {}) {
  const app = renderApp(<ConvertView />, { probes, engines });
  await act(() => app.store.addFiles(paths));
  await act(settle);
  return app;
}

function setJobs(app: Awaited<ReturnType<typeof withFiles>>, jobs: (Partial<JobState> | undefined)[]) {
  act(() =>
    app.store.setState((state) => ({
      items: state.items.map((item, at) =>
        jobs[at] ? { ...item, job: { id: `${item.id}:j`, progress: 0.5, ...jobs[at] } as JobState } : item,
      ),
    })),
  );
}

describe('queue and toolbar', () => {
  it('an empty queue invites a drop; a click opens the dialog and adds what is chosen', async () => {
    const app = renderApp(<ConvertView />);
    expect(screen.getByText('Trascina qui video, audio o immagini')).toBeTruthy();
    expect((screen.getByText(/Converti tutto/) as HTMLButtonElement).disabled).toBe(true);
    app.transport.openAnswers.push(['/v/a.mov', '/v/b.wav']);
    fireEvent.click(app.view.container.querySelector('.empty')!);
    await act(settle);
    expect(app.transport.openRequests[0]).toEqual({ multiple: true, directory: false, filters: [] });
    expect(titles(app.view.container)).toEqual(['a.mov', 'b.wav']);
    expect(app.store.getState().items.map((item) => item.settings.presetId)).toEqual(['mp4-h264', 'mp3']);
  });

  it('a row shows size, duration, format and the edits', async () => {
    const app = await withFiles(['/v/a.mov']);
    const id = app.store.getState().items[0].id;
    act(() =>
      app.store.patchItems([id], { trimStart: 5, crop: { x: 0, y: 0, w: 100, h: 100 }, rotate: 90, speed: 1.5, subtitleFile: '/s.srt', lutFile: '/l.cube', targetSizeMB: 8 }),
    );
    const row = rows(app.view.container)[0];
    expect(row.querySelector('.row-meta')!.textContent).toBe('640×360 · 0:10 · 2 KB');
    expect(row.querySelector('.chip')!.textContent).toBe('MP4 (H.264)');
    expect(row.querySelector('.edits')!.textContent).toBe('0:05–fine · ritaglio · 90° · 1.5× · sottotitoli · LUT · ≤ 8 MB');
    expect(row.querySelector('.row-title')!.getAttribute('title')).toBe('/v/a.mov');
    expect(within(row).getByText('Pronto')).toBeTruthy();
  });

  it('a file that cannot be read shows the probe\'s text until it is started', async () => {
    const app = await withFiles(['/v/empty.mp4'], { '/v/empty.mp4': [] });
    const status = rows(app.view.container)[0].querySelector('.row-status .err')!;
    expect(status.textContent).toBe('FFmpeg non riesce a leggere questo file: nessuna traccia audio o video riconosciuta');
    expect(status.getAttribute('title')).toBe(status.textContent);
    fireEvent.click(within(rows(app.view.container)[0]).getByText('Copia'));
    await act(settle);
    expect(await navigator.clipboard.readText()).toBe(status.textContent);
  });

  it('a failed row keeps its one line, hints the whole text and copies it without changing the selection', async () => {
    const app = await withFiles(['/v/a.mov', '/v/b.mov']);
    const second = app.store.getState().items[1].id;
    act(() => app.store.setState({ selected: [second] }));
    const error = 'Conversione non riuscita\n/home/anna/Video/vacanze.mp4: Permission denied';
    setJobs(app, [{ status: 'error', progress: 0, error }]);
    const row = rows(app.view.container)[0];
    const line = row.querySelector('.row-status .err')!;
    expect(line.textContent).toBe('Errore: /home/anna/Video/vacanze.mp4: Permission denied');
    expect(line.getAttribute('title')).toBe(error);
    fireEvent.click(within(row).getByText('Copia'));
    await act(settle);
    expect(await navigator.clipboard.readText()).toBe(error);
    expect(app.store.getState().selected).toEqual([second]);
  });

  it('a deleted preset shows "?" and does not start', async () => {
    const app = await withFiles(['/v/a.mov']);
    const convert = vi.spyOn(app.services, 'convert');
    act(() => app.store.patchItems([app.store.getState().items[0].id], { presetId: 'user-gone' }));
    const row = rows(app.view.container)[0];
    expect(row.querySelector('.chip')!.textContent).toBe('?');
    fireEvent.click(within(row).getByTitle('Converti'));
    expect(convert).not.toHaveBeenCalled();
  });

  it('"Converti tutto" starts neither done items nor queued or running ones', async () => {
    const app = await withFiles(['/v/a.mov', '/v/b.mov', '/v/c.mov', '/v/d.mov']);
    const convert = vi.spyOn(app.services, 'convert').mockResolvedValue();
    setJobs(app, [{ status: 'done' }, undefined, { status: 'error' }, { status: 'canceled' }]);
    fireEvent.click(screen.getByText(/Converti tutto/));
    expect(convert.mock.calls.map((call) => call[1])).toEqual(['/v/b.mov', '/v/c.mov', '/v/d.mov']);
    expect(screen.getByText(/Ferma tutto/)).toBeTruthy();
    expect(screen.queryByText(/Converti tutto/)).toBeNull();
    const cancelAll = vi.spyOn(app.services, 'cancelAll');
    fireEvent.click(screen.getByText(/Ferma tutto/));
    expect(cancelAll).toHaveBeenCalledTimes(1);
  });

  it('row actions: cancel while running, convert otherwise, remove; none changes the selection', async () => {
    const app = await withFiles(['/v/a.mov', '/a/b.mp3']);
    const [first, second] = app.store.getState().items.map((item) => item.id);
    act(() => app.store.setState({ selected: [second] }));
    setJobs(app, [{ status: 'running' }]);
    const cancel = vi.spyOn(app.services, 'cancel');
    const row = rows(app.view.container)[0];
    expect((within(row).getByTitle('Editor: taglio e ritaglio') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(within(row).getByTitle('Annulla'));
    expect(cancel).toHaveBeenCalledWith(`${first}:j`);
    expect(within(rows(app.view.container)[1]).getByTitle('Analizza la qualità audio')).toBeTruthy();
    expect(within(rows(app.view.container)[1]).queryByTitle('Editor: taglio e ritaglio')).toBeNull();
    fireEvent.click(within(rows(app.view.container)[1]).getByTitle('Rimuovi dalla coda'));
    expect(titles(app.view.container)).toEqual(['a.mov']);
    expect(app.store.getState().selected).toEqual([]);
  });

  it('the status bar counts files, done and in progress, and removes the done ones', async () => {
    const app = await withFiles(['/v/a.mov', '/v/b.mov', '/v/c.mov']);
    setJobs(app, [{ status: 'done', outputs: ['/v/a.mp4'] }, { status: 'queued' }]);
    const bar = app.view.container.querySelector('.statusbar')!;
    expect(bar.textContent).toContain('3 file · 1 completati · 1 in corso');
    expect(within(rows(app.view.container)[0]).getByText('Completato')).toBeTruthy();
    expect(within(rows(app.view.container)[0]).getByText('Apri')).toBeTruthy();
    fireEvent.click(screen.getByText('Rimuovi completati'));
    expect(titles(app.view.container)).toEqual(['b.mov', 'c.mov']);
    expect(screen.queryByText('Rimuovi completati')).toBeNull();
  });

  it('a new destination folder reaches every item except the one converting', async () => {
    const app = await withFiles(['/v/a.mov', '/v/b.mov', '/v/c.mov']);
    setJobs(app, [undefined, { status: 'running' }, { status: 'done' }]);
    app.transport.openAnswers.push('/out');
    fireEvent.click(within(app.view.container.querySelector('.statusbar') as HTMLElement).getByText('Scegli…'));
    await act(settle);
    expect(app.store.getState().outputDir).toBe('/out');
    expect(app.store.getState().items.map((item) => item.settings.outputDir)).toEqual(['/out', null, '/out']);
    await act(settle);
    expect(app.savedSettings().outputDir).toBe('/out');
  });
});

describe('selection and keys', () => {
  it.each([
    ['a plain click selects the row alone', ['b', 'c'], 'b', 'd', { toggle: false, range: false }, ['d']],
    ['Shift selects down from the anchor', ['a'], 'a', 'c', { toggle: false, range: true }, ['a', 'b', 'c']],
    ['Shift selects up from the anchor', ['d'], 'd', 'b', { toggle: false, range: true }, ['b', 'c', 'd']],
    ['Shift without an anchor selects the row', [], null, 'c', { toggle: false, range: true }, ['c']],
    ['Cmd adds a row', ['a'], 'a', 'c', { toggle: true, range: false }, ['a', 'c']],
    ['Cmd takes a selected row out', ['a', 'c'], 'a', 'c', { toggle: true, range: false }, ['a']],
  ])('%s', (_, selected, anchor, clicked, modifiers, expected) => {
    expect(selectionAfterClick(['a', 'b', 'c', 'd'], selected, anchor, clicked, modifiers)).toEqual(expected);
  });

  it('clicks on rows select, Shift-click selects the range, Ctrl-click takes one out', async () => {
    const app = await withFiles(['/v/a.mov', '/v/b.mov', '/v/c.mov', '/v/d.mov']);
    const ids = app.store.getState().items.map((item) => item.id);
    fireEvent.click(rows(app.view.container)[3]);
    fireEvent.click(rows(app.view.container)[1], { shiftKey: true });
    expect(app.store.getState().selected).toEqual(ids.slice(1));
    fireEvent.click(rows(app.view.container)[2], { ctrlKey: true });
    expect(app.store.getState().selected).toEqual([ids[1], ids[3]]);
    expect(rows(app.view.container).map((row) => row.classList.contains('selected'))).toEqual([false, true, false, true]);
    expect(app.view.container.querySelector('.settings-head h3')!.textContent).toBe('2 file selezionati');
  });

  it('Delete in a panel field edits the field; elsewhere it removes the selection and cancels its jobs', async () => {
    const app = await withFiles(['/v/a.mov', '/v/b.mov', '/v/c.mov']);
    const ids = app.store.getState().items.map((item) => item.id);
    act(() => app.store.setState({ selected: [ids[0], ids[1]] }));
    setJobs(app, [{ status: 'queued' }]);
    const cancel = vi.spyOn(app.services, 'cancel');
    const title = screen.getByText('Titolo').parentElement!.querySelector('input')!;
    title.focus();
    fireEvent.keyDown(title, { key: 'Delete' });
    expect(app.store.getState().items).toHaveLength(3);
    title.blur();
    fireEvent.keyDown(document.body, { key: 'Delete' });
    expect(titles(app.view.container)).toEqual(['c.mov']);
    expect(cancel).toHaveBeenCalledWith(`${ids[0]}:j`);
    expect(screen.getByText('Seleziona uno o più file per modificarne le impostazioni.')).toBeTruthy();
  });

  it('Ctrl+A selects every item and keeps the window from selecting its text', async () => {
    const app = await withFiles(['/v/a.mov', '/v/b.mov']);
    const event = new KeyboardEvent('keydown', { key: 'a', ctrlKey: true, cancelable: true, bubbles: true });
    act(() => {
      document.body.dispatchEvent(event);
    });
    expect(event.defaultPrevented).toBe(true);
    expect(app.store.getState().selected).toEqual(app.store.getState().items.map((item) => item.id));
  });
});

describe('settings panel', () => {
  const optionTexts = (select: HTMLSelectElement) => [...select.options].map((option) => option.textContent);
  const fieldControl = (label: string) => screen.getByText(label).parentElement!.querySelector('select, input') as HTMLSelectElement;

  async function selectAll(paths: string[], probes: Record<string, unknown[]> = {}) {
    const app = await withFiles(paths, probes);
    act(() => app.store.setState({ selected: app.store.getState().items.map((item) => item.id) }));
    return app;
  }

  it('an audio and a video file together: all presets, the first file\'s values, changes for both', async () => {
    const app = await selectAll(['/a/x.mp3', '/v/y.mov']);
    const presetSelect = app.view.container.querySelector('.settings-panel select') as HTMLSelectElement;
    expect(presetSelect.options).toHaveLength(30);
    expect(presetSelect.value).toBe('mp3');
    fireEvent.change(presetSelect, { target: { value: 'opus' } });
    expect(app.store.getState().items.map((item) => [item.settings.presetId, item.settings.audioBitrate])).toEqual([
      ['opus', 128],
      ['opus', 128],
    ]);
    fireEvent.change(fieldControl('Bitrate'), { target: { value: '96' } });
    expect(app.store.getState().items.map((item) => item.settings.audioBitrate)).toEqual([96, 96]);
  });

  it.each<[string, Partial<ConversionSettings>, string, string, keyof ConversionSettings, number]>([
    ['gif', {}, 'Larghezza', '-5', 'gifWidth', 16],
    ['gif', {}, 'Larghezza', '0.001', 'gifWidth', 16],
    ['gif', {}, 'Larghezza', '10000', 'gifWidth', 4096],
    ['gif', {}, 'Larghezza', '333.5', 'gifWidth', 334],
    ['gif', {}, 'Fotogrammi/s', '0', 'gifFps', 1],
    ['frames', {}, 'Un fotogramma ogni', '-5', 'frameInterval', 0.04],
    ['mp4-h264', { resolution: 'custom' }, 'Larghezza', '2.5', 'customWidth', 3],
    ['mp4-h264', { resolution: 'custom' }, 'Altezza', '0', 'customHeight', 2],
    ['mp4-h264', {}, 'Dimensione massima del file', '-5', 'targetSizeMB', 0.01],
    ['mp4-h264', {}, 'Dimensione massima del file', '2.5', 'targetSizeMB', 2.5],
  ])('%s %j: "%s" typed %s keeps %s at %s, shown once left', async (presetId, patch, label, typed, key, held) => {
    const app = await selectAll(['/v/a.mov', '/v/b.mov']);
    act(() => app.store.changePreset(app.store.getState().selected, presetId));
    act(() => app.store.patchItems(app.store.getState().selected, patch));
    const field = fieldControl(label) as unknown as HTMLInputElement;
    fireEvent.change(field, { target: { value: typed } });
    expect(app.store.getState().items.map((item) => item.settings[key])).toEqual([held, held]);
    fireEvent.blur(field);
    expect(field.value).toBe(String(held));
  });

  it('a trim that leaves nothing of a selected file is named once the look at that file says so', async () => {
    // Each look waits for the test; the answer is the engine's text for a start on b.mov past 5 s.
    const looks: { what: string; signal: AbortSignal; answer: () => void }[] = [];
    const trimProblem: Engines['trimProblem'] = (info, trim, kind, signal) =>
      new Promise((resolve) => {
        const text = kind === 'video' && info.name === 'b.mov' && (trim.trimStart ?? 0) > 5 ? START_PAST_END_TEXT : null;
        looks.push({ what: `${info.name} ${trim.trimStart}`, signal, answer: () => resolve(text) });
      });
    const app = await withFiles(['/v/a.mov', '/v/b.mov'], {}, { trimProblem });
    act(() => app.store.setState({ selected: app.store.getState().items.map((item) => item.id) }));
    const warning = () => app.view.container.querySelector('.settings-panel .warn')?.textContent ?? null;
    const type = (label: string, text: string) => {
      fireEvent.change(fieldControl(label), { target: { value: text } });
      fireEvent.blur(fieldControl(label));
    };
    /** Answers the looks asked so far, one after another, and what they ask next. */
    const answerAll = async () => {
      for (let at = 0; at < looks.length; at++) {
        if (looks[at].signal.aborted) continue;
        looks[at].answer();
        await act(settle);
      }
    };
    await answerAll();
    expect(warning()).toBeNull();

    looks.length = 0;
    type('Inizio', '0:07');
    await act(settle);
    // The files are looked at one after another: a.mov first, and nothing is shown meanwhile.
    expect(looks.map((look) => look.what)).toEqual(['a.mov 7']);
    expect(warning()).toBeNull();
    await answerAll();
    expect(looks.map((look) => look.what)).toEqual(['a.mov 7', 'b.mov 7']);
    expect(warning()).toBe(START_PAST_END_TEXT);

    // A newer start stops the look still running and hides the old answer at once.
    looks.length = 0;
    type('Inizio', '0:08');
    await act(settle);
    type('Inizio', '0:04');
    await act(settle);
    expect(warning()).toBeNull();
    expect(looks.map((look) => [look.what, look.signal.aborted])).toEqual([['a.mov 8', true], ['a.mov 4', false]]);
    await answerAll();
    expect(warning()).toBeNull();
  });

  it('an audio file alone is offered the audio presets, remux and custom', async () => {
    const app = await selectAll(['/a/x.mp3']);
    const presetSelect = app.view.container.querySelector('.settings-panel select') as HTMLSelectElement;
    expect([...presetSelect.options].map((option) => option.value)).toEqual([
      'mp3', 'm4a-aac', 'm4a-alac', 'flac', 'wav', 'aiff', 'ogg', 'opus', 'ringtone', 'remux', 'custom',
    ]);
    expect(app.view.container.querySelector('.settings-head .muted')!.textContent).toBe('Audio mp3');
  });

  it.each([
    ['flac', false],
    ['wav', false],
    ['aiff', false],
    ['m4a-alac', false],
    ['mov-prores', false],
    ['mp3', true],
    ['opus', true],
    ['mp4-h264', true],
    ['webm-vp9', true],
  ])('with %s the Bitrate select is shown: %s', async (presetId, shown) => {
    const app = await selectAll(['/v/y.mov']);
    act(() => app.store.changePreset([app.store.getState().items[0].id], presetId));
    expect(screen.queryByText('Bitrate') !== null).toBe(shown);
  });

  it('a user preset made from a codec without a bitrate offers no Bitrate either', async () => {
    const app = await selectAll(['/a/x.wav']);
    const id = app.store.getState().items[0].id;
    act(() => app.store.changePreset([id], 'wav'));
    const saved = await act(() => app.store.saveUserPreset('Mio WAV', app.store.getState().items[0].settings));
    act(() => app.store.changePreset([id], saved!));
    expect(app.store.getState().items[0].settings.presetId).toBe(saved);
    expect(screen.queryByText('Bitrate')).toBeNull();
    act(() => app.store.changePreset([id], 'mp3'));
    expect(screen.queryByText('Bitrate')).not.toBeNull();
  });

  it('"Traccia audio" lists the streams of a single file with two audio streams', async () => {
    const streams = [
      { index: 0, codec_type: 'video', codec_name: 'h264', width: 640, height: 360 },
      { index: 1, codec_type: 'audio', codec_name: 'aac', channels: 2, tags: { language: 'ita' } },
      { index: 2, codec_type: 'audio', codec_name: 'ac3', channels: 6, tags: { language: 'eng', title: 'Commento' } },
    ];
    const app = await selectAll(['/v/y.mkv', '/v/z.mov'], { '/v/y.mkv': streams });
    expect(screen.queryByText('Traccia audio')).toBeNull();
    act(() => app.store.setState({ selected: [app.store.getState().items[0].id] }));
    const select = fieldControl('Traccia audio');
    expect(optionTexts(select)).toEqual(['Prima traccia', 'Traccia 1: aac (ita), 2 canali', 'Traccia 2: ac3 (eng) – Commento, 6 canali']);
    fireEvent.change(select, { target: { value: '2' } });
    expect(app.store.getState().items[0].settings.audioTrack).toBe(2);
    expect(app.view.container.querySelector('.settings-head .muted')!.textContent).toBe('Video h264 · Audio aac (ita) · Audio ac3 (eng)');
  });

  it('saves the settings as a preset and moves the selection to it; a blank name does nothing', async () => {
    const app = await selectAll(['/v/a.mov', '/v/b.mov']);
    act(() => app.store.patchItems(app.store.getState().items.map((item) => item.id), { quality: 90 }));
    fireEvent.click(screen.getByText('Salva come preset'));
    const name = screen.getByPlaceholderText('Nome del preset');
    fireEvent.change(name, { target: { value: '   ' } });
    fireEvent.click(screen.getByText('Salva'));
    await act(settle);
    expect(app.store.getState().userPresets).toEqual([]);
    fireEvent.change(name, { target: { value: '  Archivio ' } });
    fireEvent.click(screen.getByText('Salva'));
    await act(settle);
    const [saved] = app.store.getState().userPresets;
    expect(saved.preset.name).toBe('Archivio');
    expect(app.store.getState().items.map((item) => [item.settings.presetId, item.settings.quality])).toEqual([
      [saved.preset.id, 90],
      [saved.preset.id, 90],
    ]);
    expect(screen.queryByPlaceholderText('Nome del preset')).toBeNull();
    fireEvent.click(screen.getByText('Elimina questo preset'));
    await act(settle);
    expect(app.store.getState().userPresets).toEqual([]);
  });

  it('one metadata field sets the first item\'s whole record, changed, on every selected item', async () => {
    const app = await selectAll(['/a/x.mp3', '/a/y.mp3']);
    const [first, second] = app.store.getState().items.map((item) => item.id);
    act(() => {
      app.store.patchItems([first], { metadata: { album: 'Uno' } });
      app.store.patchItems([second], { metadata: { album: 'Due', artist: 'B' } });
    });
    fireEvent.change(fieldControl('Titolo'), { target: { value: 'Brano' } });
    expect(app.store.getState().items.map((item) => item.settings.metadata)).toEqual([
      { album: 'Uno', title: 'Brano' },
      { album: 'Uno', title: 'Brano' },
    ]);
  });

  it('shows the sections of each kind of preset', async () => {
    const app = await selectAll(['/v/a.mov']);
    const id = app.store.getState().items[0].id;
    const sections = () => [...app.view.container.querySelectorAll('.settings-panel .section h4')].map((h) => h.textContent);
    act(() => app.store.changePreset([id], 'mp4-h264'));
    expect(sections()).toEqual(['Formato', 'Video', 'Modifica', 'LUT colore', 'Audio', 'Sottotitoli', 'Metadati', 'Destinazione']);
    act(() => app.store.changePreset([id], 'img-png'));
    expect(sections()).toEqual(['Formato', 'Immagine', 'Modifica', 'LUT colore', 'Filtri', 'Metadati', 'Destinazione']);
    expect(screen.getByText('Fotogramma a')).toBeTruthy();
    expect(screen.getByText('Dimensioni (lato corto)')).toBeTruthy();
    act(() => app.store.changePreset([id], 'custom'));
    expect(sections()).toEqual(['Formato', 'Comando FFmpeg', 'Metadati', 'Destinazione']);
    act(() => app.store.changePreset([id], 'hls'));
    expect(sections()).toEqual(['Formato', 'Video', 'Modifica', 'LUT colore', 'Audio', 'Sottotitoli', 'Destinazione']);
    act(() => app.store.changePreset([id], 'frames'));
    expect(sections()).toEqual(['Formato', 'Fotogrammi', 'Modifica', 'LUT colore', 'Destinazione']);
    expect(screen.queryByText('Velocità')).toBeNull();
  });

  it('the end field shows the duration with tenths as its placeholder', async () => {
    await selectAll(['/v/a.mov']);
    expect(screen.getByText('Fine').parentElement!.querySelector('input')!.getAttribute('placeholder')).toBe('0:10.0');
  });

  it('filters: a slider changes one value of the first record; "Azzera" restores the defaults', async () => {
    const app = await selectAll(['/i/a.png', '/i/b.png']);
    const [first, second] = app.store.getState().items.map((item) => item.id);
    act(() => app.store.patchItems([second], { imageFilters: { ...defaultSettings.imageFilters, blur: 3 } }));
    const exposure = screen.getByText('Esposizione').parentElement!;
    expect(exposure.querySelector('.slider-val')!.textContent).toBe('0%');
    fireEvent.change(exposure.querySelector('input')!, { target: { value: '1.25' } });
    const filters = app.store.getState().items.map((item) => item.settings.imageFilters);
    expect(filters[0]).toEqual({ ...defaultSettings.imageFilters, brightness: 1.25 });
    expect(filters[1]).toEqual(filters[0]);
    expect(exposure.querySelector('.slider-val')!.textContent).toBe('25%');
    fireEvent.click(screen.getByText('Azzera'));
    expect(app.store.getState().items.find((item) => item.id === first)!.settings.imageFilters).toEqual(defaultSettings.imageFilters);
  });
});

describe('texts', () => {
  it.each([
    [{ hwEncoders: ['h264_nvenc', 'h264_qsv', 'hevc_nvenc'] }, 'Accelerazione hardware (nvenc, qsv)'],
    [{ hwEncoders: [] }, 'Accelerazione hardware (non disponibile)'],
    [null, 'Accelerazione hardware (non disponibile)'],
  ])('hardware label of %j', (caps, text) => {
    expect(hardwareLabel(caps as Capabilities | null)).toBe(text);
  });

  it('a trim without start reads from 0; an end without tenths', () => {
    const settings = { ...defaultSettings, trimEnd: 75.6 } as ConversionSettings;
    expect(editsSummary(settings)).toBe('0:00–1:15');
    expect(editsSummary({ ...defaultSettings } as ConversionSettings)).toBe('');
  });
});
