import { describe, expect, it } from 'vitest';
import { boundPageImages, MAX_PAGE_IMAGE_PIXELS, PAGE_IMAGES_TOO_LARGE, type WorkerPort } from './page_image_budget';

/** A worker's port that records what goes out and lets the test deliver what comes in. */
function fakePort() {
  const sent: { message: unknown; transfer?: Transferable[] }[] = [];
  const listeners: ((event: { data: unknown }) => void)[] = [];
  const port: WorkerPort = {
    postMessage: (message, transfer) => sent.push({ message, transfer }),
    addEventListener: (_type, listener) => listeners.push(listener),
  };
  const receive = (data: unknown) => listeners.forEach((listener) => listener({ data }));
  return { port, sent, receive };
}

// A quarter of the bound.
const image = () => ({ width: 7500, height: MAX_PAGE_IMAGE_PIXELS / 4 / 7500, kind: 2, data: new Uint8Array(4) });
const mask = () => ({ ...image(), kind: undefined });
const obj = (id: string, data: unknown) => ({ sourceName: 'worker', targetName: 'main', action: 'obj', data: [id, 0, 'Image', data] });
const common = (id: string, data: unknown) => ({ sourceName: 'worker', targetName: 'main', action: 'commonobj', data: [id, 'Image', data] });
const drawPage = { sourceName: 'main', targetName: 'worker', action: 'GetOperatorList', data: { pageIndex: 0 } };

/** What reached the page of each image message: "image", "none" (dropped) or another message. */
function delivered(sent: { message: unknown }[]): string[] {
  return sent.map(({ message }) => {
    const { action, data } = message as { action?: string; data?: unknown[] };
    if (action !== 'obj' && action !== 'commonobj') return JSON.stringify(message);
    return data!.at(-1) === null ? 'none' : 'image';
  });
}

describe('boundPageImages', () => {
  it.each<[string, unknown[], string[]]>([
    ['four quarters of the bound all reach the page', [1, 2, 3, 4].map((n) => obj(`img_${n}`, image())), ['image', 'image', 'image', 'image']],
    ['the fifth goes without its pixels, after one warning', [1, 2, 3, 4, 5, 6].map((n) => obj(`img_${n}`, image())),
      ['image', 'image', 'image', 'image', JSON.stringify({ warning: PAGE_IMAGES_TOO_LARGE }), 'none', 'none']],
    ['images shared between pages count too', [obj('img_1', image()), common('g_1', image()), obj('img_2', image()), common('g_2', image()), obj('img_3', image())],
      ['image', 'image', 'image', 'image', JSON.stringify({ warning: PAGE_IMAGES_TOO_LARGE }), 'none']],
    ['masks (a bit a pixel) and failed images are not counted', [...[1, 2, 3, 4, 5].map((n) => obj(`mask_${n}`, mask())), obj('img_1', null), obj('img_2', image())],
      ['image', 'image', 'image', 'image', 'image', 'none', 'image']],
  ])('%s', (_, messages, expected) => {
    const { port, sent, receive } = fakePort();
    boundPageImages(port, (warning) => port.postMessage({ warning }));
    receive(drawPage);
    // As pdf.js sends them: the pixels transferred, nothing with an image it could not decode.
    messages.forEach((message) => {
      const pixels = (message as { data: unknown[] }).data.at(-1);
      port.postMessage(message, pixels ? [new ArrayBuffer(1)] : undefined);
    });
    expect(delivered(sent)).toEqual(expected);
    // A dropped image's pixels stay in the worker: nothing is transferred with it.
    sent.filter(({ message }) => delivered([{ message }])[0] === 'none').forEach(({ transfer }) => expect(transfer).toBeUndefined());
  });

  it('starts counting afresh for each page drawn, and passes other messages on as they are', () => {
    const { port, sent, receive } = fakePort();
    const warnings: string[] = [];
    boundPageImages(port, (warning) => warnings.push(warning));
    const other = { sourceName: 'worker', targetName: 'main', action: 'StartRenderPage', data: { pageIndex: 0 } };
    for (const page of [0, 1]) {
      receive({ ...drawPage, data: { pageIndex: page } });
      [1, 2, 3, 4].forEach((n) => port.postMessage(obj(`img_${page}_${n}`, image())));
      port.postMessage(other);
    }
    expect(delivered(sent)).toEqual([...Array(2)].flatMap(() => ['image', 'image', 'image', 'image', JSON.stringify(other)]));
    expect(warnings).toEqual([]);
  });
});
