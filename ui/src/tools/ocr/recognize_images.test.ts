// The recognition engine over a fake core: progress per image, the ".txt" names, the languages,
// and what a job that fails or is cancelled partway keeps.
import { describe, expect, it } from 'vitest';
import { isCancelError } from '../../bridge/errors';
import { deferred } from '../../test/fake_transport';
import { fakeDiskCore, recordingContext } from '../../test/fake_disk_core';
import { recognizeImages } from './recognize_images';

const IMAGES = ['/scan/pagina uno.png', '/scan/due.jpg', '/altre/tre.tiff'];

function core() {
  const fake = fakeDiskCore({ '/scan': '', '/altre': '' });
  fake.transport.on('ocr', (args) => `testo di ${args.path}\n`);
  return fake;
}

describe('recognizeImages', () => {
  it('reports each image, and writes each text unchanged beside its image', async () => {
    const { bridge, transport, disk } = core();
    const { context, reports } = recordingContext();
    const written = await recognizeImages(bridge, { files: IMAGES, languages: ['eng'], outputDir: null }, context);
    expect(reports).toEqual([
      [0, 'Immagine 1 di 3'],
      [1 / 3, 'Immagine 2 di 3'],
      [2 / 3, 'Immagine 3 di 3'],
    ]);
    expect(written).toEqual(['/scan/pagina uno.txt', '/scan/due.txt', '/altre/tre.txt']);
    expect(disk.get('/altre/tre.txt')).toBe('testo di /altre/tre.tiff\n');
    expect(transport.callsOf('ocr').map((call) => call.args?.languages)).toEqual([['eng'], ['eng'], ['eng']]);
  });

  it('puts every text in the chosen folder, numbering names taken', async () => {
    const { bridge, disk } = core();
    disk.set('/testi', '');
    disk.set('/testi/due.txt', 'vecchio');
    const written = await recognizeImages(
      bridge,
      { files: IMAGES.slice(0, 2), languages: [], outputDir: '/testi' },
      recordingContext().context,
    );
    expect(written).toEqual(['/testi/pagina uno.txt', '/testi/due (1).txt']);
    expect(disk.get('/testi/due.txt')).toBe('vecchio');
  });

  it('asks for Italian and English when no language is chosen', async () => {
    const { bridge, transport } = core();
    await recognizeImages(bridge, { files: [IMAGES[0]], languages: [], outputDir: null }, recordingContext().context);
    expect(transport.callsOf('ocr')[0].args).toEqual({ path: IMAGES[0], languages: ['ita', 'eng'] });
  });

  const texts = (disk: Map<string, string>) => [...disk.keys()].filter((path) => path.endsWith('.txt'));

  it('a failure on one image ends the job with its text and keeps the texts already written', async () => {
    const { bridge, transport, disk } = core();
    transport.on('ocr', (args) => {
      if (args.path === '/scan/due.jpg') throw 'Immagine non leggibile: /scan/due.jpg';
      return 'testo\n';
    });
    await expect(
      recognizeImages(bridge, { files: IMAGES, languages: ['ita'], outputDir: null }, recordingContext().context),
    ).rejects.toThrow('Immagine non leggibile: /scan/due.jpg');
    expect(texts(disk)).toEqual(['/scan/pagina uno.txt']);
    expect(disk.get('/scan/pagina uno.txt')).toBe('testo\n');
    expect(transport.callsOf('ocr')).toHaveLength(2);
  });

  it.each([
    ['a text naming the image stays as it is', "Impossibile leggere l'immagine /scan/due.jpg: Format error decoding JPEG", "Impossibile leggere l'immagine /scan/due.jpg: Format error decoding JPEG"],
    ['a text without it gets the file name', 'morfanto-ocr è terminato con un errore', 'due.jpg: morfanto-ocr è terminato con un errore'],
    ['on its last line, the one a job shows', 'Riconoscimento non riuscito\nmemoria esaurita\n', 'Riconoscimento non riuscito\ndue.jpg: memoria esaurita'],
  ])('the failure of one image of many names it: %s', async (_case, failure, shown) => {
    const { bridge, transport } = core();
    transport.on('ocr', (args) => {
      if (args.path === '/scan/due.jpg') throw new Error(failure);
      return 'testo\n';
    });
    const error = await recognizeImages(bridge, { files: IMAGES, languages: ['ita'], outputDir: null }, recordingContext().context).catch(
      (caught: unknown) => caught,
    );
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe(shown);
  });

  it('a text cut short by a failed write is removed, and the earlier texts stay', async () => {
    const { bridge, disk, failWrites } = core();
    failWrites.add('/scan/due.txt');
    await expect(
      recognizeImages(bridge, { files: IMAGES, languages: ['ita'], outputDir: null }, recordingContext().context),
    ).rejects.toThrow('No space left on device');
    expect(texts(disk)).toEqual(['/scan/pagina uno.txt']);
  });

  it('a cancellation during image 2 of 3 lets it finish, keeps both texts and stops before image 3', async () => {
    const { bridge, transport, disk } = core();
    const second = deferred<string>();
    transport.on('ocr', (args) => (args.path === '/scan/due.jpg' ? second.promise : 'testo\n'));
    const { context, controller } = recordingContext();
    const job = recognizeImages(bridge, { files: IMAGES, languages: ['ita'], outputDir: null }, context);
    await new Promise((resolve) => setTimeout(resolve, 0));
    controller.abort();
    second.resolve('secondo\n');
    const failure = await job.catch((error: unknown) => error);
    expect(isCancelError(failure)).toBe(true);
    expect(transport.callsOf('ocr')).toHaveLength(2);
    expect(texts(disk)).toEqual(['/scan/pagina uno.txt', '/scan/due.txt']);
    expect(disk.get('/scan/pagina uno.txt')).toBe('testo\n');
    expect(disk.get('/scan/due.txt')).toBe('secondo\n');
  });

  it('a cancellation during the last image ends the job with all its files', async () => {
    const { bridge, transport, disk } = core();
    const last = deferred<string>();
    transport.on('ocr', (args) => (args.path === '/altre/tre.tiff' ? last.promise : 'testo\n'));
    const { context, controller } = recordingContext();
    const job = recognizeImages(bridge, { files: IMAGES, languages: ['ita'], outputDir: null }, context);
    await new Promise((resolve) => setTimeout(resolve, 0));
    controller.abort();
    last.resolve('ultimo\n');
    expect(await job).toHaveLength(3);
    expect(disk.get('/altre/tre.txt')).toBe('ultimo\n');
  });
});
