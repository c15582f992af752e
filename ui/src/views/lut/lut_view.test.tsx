import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { createSystemBridge, type SystemBridge } from '../../bridge/system_bridge';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { lutEngines } from '../../tools/lut/lut_engines';
import { LutView } from './LutView';

afterEach(cleanup);

const WARM = '<x:xmpmeta crs:Exposure2012="+0.5" crs:Clarity2012="20"/>';
const PLAIN = 's = { title = "Niente", value = { settings = { Clarity2012 = 20, }, }, }';

/** The view over the real engines and service layer, with the fake shell's disk beneath. */
function renderLut(files: Record<string, string> = {}) {
  // The engines reach the harness's fake shell through a bridge of their own, made once it exists.
  const shell: { bridge?: SystemBridge } = {};
  const app = renderApp(<LutView />, { files, engines: lutEngines(() => shell.bridge!) });
  shell.bridge = createSystemBridge(app.transport);
  app.transport
    .on('fs_exists', (args) => app.disk.has(args.path as string))
    .on('fs_size', (args) => (app.disk.get(args.path as string) ?? '').length)
    .on('reveal', () => null)
    .on('hald_identity', () => null)
    .on('lut_preview', (args) => ({ before: btoa(`prima ${args.cube}`), after: btoa(`dopo ${args.cube}`) }));
  return app;
}
type LutApp = ReturnType<typeof renderLut>;

const panel = (app: LutApp, at: number) => app.view.container.querySelectorAll<HTMLElement>('.lut-panel')[at];
const cardNames = (app: LutApp) => [...app.view.container.querySelectorAll('.lut-card h3')].map((h) => h.textContent);

function drop(app: LutApp, target: Element, paths: string[]) {
  app.pointAt(target);
  act(() => app.transport.drag({ type: 'drop', paths, x: 1, y: 1 }));
}

async function click(element: HTMLElement) {
  fireEvent.click(element);
  await act(settle);
}

describe('automatic method', () => {
  it('takes dropped presets only, converts them into cards, newest first, and empties the list', async () => {
    const app = renderLut({ '/p/caldo.xmp': WARM, '/p/piatto.lrtemplate': PLAIN });
    const auto = panel(app, 0);
    expect(auto.hidden).toBe(false);
    expect(panel(app, 1).hidden).toBe(true);
    drop(app, auto.querySelector('.filepick')!, ['/p/tabella.cube', '/p/foto.jpg']);
    expect(auto.querySelector('.filelist')).toBeNull();
    drop(app, auto.querySelector('.filepick')!, ['/p/caldo.xmp', '/p/foto.jpg', '/p/piatto.lrtemplate', '/p/manca.XMP']);
    expect([...auto.querySelectorAll('.fname')].map((name) => name.textContent)).toEqual([
      'caldo.xmp',
      'piatto.lrtemplate',
      'manca.XMP',
    ]);
    const button = within(auto).getByText('Crea 3 LUT') as HTMLButtonElement;
    await click(button);

    expect(cardNames(app)).toEqual(['caldo', 'Niente', 'manca.XMP']);
    expect(auto.querySelector('.filelist')).toBeNull();
    expect(button.textContent).toBe('Crea LUT');
    expect(button.disabled).toBe(true);
    expect(app.disk.get('/p/caldo.cube')).toMatch(/^TITLE "caldo"\n# Creato con Morfanto\nLUT_3D_SIZE 33\n/);

    const [warm, plain, missing] = app.view.container.querySelectorAll<HTMLElement>('.lut-card');
    expect([...warm.querySelectorAll('.ok-chip')].map((chip) => chip.textContent)).toEqual(['Esposizione']);
    expect([...warm.querySelectorAll('.warn-chip')].map((chip) => chip.textContent)).toEqual(['Chiarezza']);
    expect(within(warm).getByText(/Mostra \.cube/)).toBeTruthy();
    expect([...warm.querySelectorAll('.chips > .muted')].map((title) => title.textContent)).toEqual([
      'Convertito:',
      'Non traducibile in una LUT:',
    ]);
    expect(warm.querySelector('.lut-card-title .muted')!.textContent).toBe('caldo.cube');
    expect(within(plain).getByText("Il preset non contiene regolazioni di colore o tono: la LUT non cambia l'immagine.")).toBeTruthy();
    expect(plain.querySelectorAll('.ok-chip')).toHaveLength(0);
    // A preset that could not be read shows its error alone.
    expect(missing.querySelector('.err')!.textContent).toBe('/p/manca.XMP: No such file or directory (os error 2)');
    expect(within(missing).queryByText(/Mostra \.cube/)).toBeNull();
    expect(missing.querySelector('.hint')).toBeNull();
    // Without a sample image, the cards invite choosing one.
    expect(within(warm).getByText(/Scegli un'immagine di prova qui sopra/)).toBeTruthy();

    await click(within(warm).getByText(/Mostra \.cube/));
    expect(app.transport.callsOf('reveal').map((call) => call.args)).toEqual([{ path: '/p/caldo.cube' }]);
    await click(within(plain).getByTitle('Chiudi'));
    expect(cardNames(app)).toEqual(['caldo', 'manca.XMP']);

    drop(app, auto.querySelector('.filepick')!, ['/p/caldo.xmp']);
    await click(within(auto).getByText('Crea LUT'));
    expect(cardNames(app)).toEqual(['caldo', 'caldo', 'manca.XMP']);
    expect(app.disk.has('/p/caldo (1).cube')).toBe(true);
    await click(screen.getByText('Pulisci'));
    expect(cardNames(app)).toEqual([]);
    expect(screen.queryByText('Pulisci')).toBeNull();
  });

  it('writes into the chosen folder at the chosen size', async () => {
    const app = renderLut({ '/p/caldo.xmp': WARM });
    const auto = panel(app, 0);
    drop(app, auto.querySelector('.filepick')!, ['/p/caldo.xmp']);
    fireEvent.change(within(auto).getByRole('combobox'), { target: { value: '17' } });
    app.transport.openAnswers.push('/uscita');
    await click(within(auto).getByText('Scegli…'));
    await click(within(auto).getByText('Crea LUT'));
    expect(app.disk.get('/uscita/caldo.cube')!.split('\n')).toHaveLength(5 + 17 ** 3 + 1);
  });
});

describe('sample image and previews', () => {
  it('makes previews for every card with a table, in card order, when a sample is chosen', async () => {
    const app = renderLut({ '/p/a.xmp': WARM, '/p/b.xmp': WARM });
    drop(app, panel(app, 0).querySelector('.filepick')!, ['/p/a.xmp', '/p/zz.xmp', '/p/b.xmp']);
    await click(within(panel(app, 0)).getByText('Crea 3 LUT'));
    expect(app.transport.callsOf('lut_preview')).toHaveLength(0);
    expect(app.view.container.querySelector('.sample-line')!.textContent).toContain('nessuna');

    app.transport.openAnswers.push(['/foto/prova.jpg']);
    await click(within(app.view.container.querySelector('.sample-line') as HTMLElement).getByText('Scegli…'));
    expect(app.transport.openRequests.at(-1)).toMatchObject({
      multiple: false,
      filters: [{ name: 'Immagini', extensions: ['jpg', 'jpeg', 'png', 'tif', 'tiff', 'webp', 'heic'] }],
    });
    expect(app.store.getState().lutSample).toBe('/foto/prova.jpg');
    expect(app.transport.callsOf('lut_preview').map((call) => call.args)).toEqual([
      { image: '/foto/prova.jpg', cube: '/p/a.cube', width: 900 },
      { image: '/foto/prova.jpg', cube: '/p/b.cube', width: 900 },
    ]);
    const first = app.view.container.querySelector<HTMLElement>('.lut-card')!;
    const after = within(first).getByAltText('Con la LUT') as HTMLImageElement;
    const before = within(first).getByAltText('Originale') as HTMLImageElement;
    expect(atob(after.src.split(',')[1])).toBe('dopo /p/a.cube');
    expect(before.src).toMatch(/^data:image\/jpeg;base64,/);
    expect([before, after].map((image) => image.getAttribute('draggable'))).toEqual(['false', 'false']);
    expect(before.style.clipPath).toBe('inset(0 50% 0 0)');
    fireEvent.change(within(first).getByLabelText('Confronto'), { target: { value: '20' } });
    expect(before.style.clipPath).toBe('inset(0 80% 0 0)');
    expect((first.querySelector('.compare-line') as HTMLElement).style.left).toBe('20%');
    expect(within(first).queryByText(/Scegli un'immagine di prova/)).toBeNull();

    // A new card gets its own preview; a failed one keeps none and shows nothing.
    app.transport.on('lut_preview', () => {
      throw 'File .cube non valido';
    });
    drop(app, panel(app, 0).querySelector('.filepick')!, ['/p/a.xmp']);
    await click(within(panel(app, 0)).getByText('Crea LUT'));
    const newest = app.view.container.querySelector<HTMLElement>('.lut-card')!;
    expect(newest.querySelector('.compare')).toBeNull();
    expect(newest.querySelector('.err')).toBeNull();
    expect(app.view.container.querySelectorAll('.compare')).toHaveLength(2);
  });
});

describe('exact method', () => {
  const openExact = async (app: LutApp) => {
    await click(screen.getByText('Esatto (con Lightroom)'));
    return panel(app, 1);
  };

  it('saves the identity image and reveals it; a failure reveals nothing and shows the path and cause', async () => {
    const app = renderLut();
    const exact = await openExact(app);
    expect(exact.hidden).toBe(false);
    app.transport.saveAnswer = '/home/u/Morfanto HALD.png';
    await click(within(exact).getByText('Salva immagine HALD…'));
    expect(app.transport.saveRequests[0]).toEqual({
      defaultPath: 'Morfanto HALD.png',
      filters: [{ name: 'PNG', extensions: ['png'] }],
    });
    expect(app.transport.callsOf('hald_identity').map((call) => call.args)).toEqual([{ path: '/home/u/Morfanto HALD.png' }]);
    expect(app.transport.callsOf('reveal').map((call) => call.args)).toEqual([{ path: '/home/u/Morfanto HALD.png' }]);

    expect(exact.querySelector('.err')).toBeNull();

    // The core's write failure names the path itself; the folder's does not.
    const cases = [
      ['/pieno/Morfanto HALD.png', 'hald_identity', '/pieno/Morfanto HALD.png: File too large (os error 27)',
        '/pieno/Morfanto HALD.png: File too large (os error 27)'],
      ['/note.txt/Morfanto HALD.png', 'fs_mkdirp', 'Not a directory (os error 20)',
        '/note.txt/Morfanto HALD.png: Not a directory (os error 20)'],
    ];
    for (const [path, command, failure, shown] of cases) {
      app.transport.saveAnswer = path;
      app.transport.on(command, () => {
        throw failure;
      });
      await click(within(exact).getByText('Salva immagine HALD…'));
      expect(exact.querySelector('.steps .err')!.textContent).toBe(shown);
      expect(app.transport.callsOf('reveal')).toHaveLength(1);
      app.transport.on(command, () => null);
    }

    // A later save that works takes the message away.
    app.transport.saveAnswer = '/home/u/HALD.png';
    await click(within(exact).getByText('Salva immagine HALD…'));
    expect(exact.querySelector('.err')).toBeNull();
    expect(app.transport.callsOf('reveal')).toHaveLength(2);
  });

  it.each([
    ['/foto/Morfanto HALD - Kodak.tif', '/foto/Kodak.cube'],
    ['/foto/morfanto hald.TIFF', '/foto/LUT.cube'],
    ['/foto/Morfanto HALDKodak.png', '/foto/Kodak.cube'],
    ['/foto/Pellicola.jpg', '/foto/Pellicola.cube'],
  ])('suggests a table name for %s', async (image, suggested) => {
    const app = renderLut();
    const exact = await openExact(app);
    drop(app, exact.querySelector('.filepick')!, [image]);
    await click(within(exact).getByText('Crea LUT'));
    expect(app.transport.saveRequests[0]).toEqual({
      defaultPath: suggested,
      filters: [{ name: 'LUT', extensions: ['cube'] }],
    });
    expect(exact.querySelector('.warn') !== null).toBe(/\.jpg$/.test(image));
  });

  it('shows the core\'s error above the button, and a card named after the file written', async () => {
    const app = renderLut({ '/foto/Kodak.cube': 'già qui' });
    const exact = await openExact(app);
    drop(app, exact.querySelector('.filepick')!, ['/foto/Morfanto HALD - Kodak.tif', '/foto/note.txt']);
    drop(app, exact.querySelector('.filepick')!, ['/foto/Morfanto HALD - Kodak.TIF']);
    expect([...exact.querySelectorAll('.fname')].map((name) => name.textContent)).toEqual(['Morfanto HALD - Kodak.TIF']);

    const notSquare = "L'immagine deve essere quadrata (è 512×400): esportala senza ritagliare né ridimensionare";
    app.transport.on('hald_read', () => {
      throw notSquare;
    });
    app.transport.saveAnswer = '/foto/Kodak.cube';
    await click(within(exact).getByText('Crea LUT'));
    expect(exact.querySelector('.err')!.textContent).toBe(notSquare);
    expect(cardNames(app)).toEqual([]);

    const identity = Array.from({ length: 2 ** 3 }, (_, i) => [i % 2, (i >> 1) % 2, i >> 2]).flat();
    app.transport.on('hald_read', () => ({ size: 2, data: identity }));
    await click(within(exact).getByText('Crea LUT'));
    expect(exact.querySelector('.err')).toBeNull();
    expect(cardNames(app)).toEqual(['Kodak (1)']);
    expect(app.disk.get('/foto/Kodak (1).cube')).toMatch(/^TITLE "Morfanto HALD - Kodak"\n/);
    const card = app.view.container.querySelector<HTMLElement>('.lut-card')!;
    expect([...card.querySelectorAll('.ok-chip')].map((chip) => chip.textContent)).toEqual([
      'Tutte le regolazioni globali di Lightroom (metodo esatto)',
    ]);
    expect(app.store.getState().luts[0]).toMatchObject({ exact: true, file: '/foto/Morfanto HALD - Kodak.TIF' });
    expect(exact.querySelector('.filelist')).toBeNull();
  });

  it('shows the automatic panel again, with empty fields, when the view is drawn anew', async () => {
    const app = renderLut();
    const exact = await openExact(app);
    drop(app, exact.querySelector('.filepick')!, ['/foto/a.tif']);
    app.view.unmount();
    const again = renderApp(<LutView />);
    const panels = again.view.container.querySelectorAll<HTMLElement>('.lut-panel');
    expect(panels[0].hidden).toBe(false);
    expect(panels[1].querySelector('.filelist')).toBeNull();
  });
});
