// @vitest-environment node
import { createCanvas, Path2D } from '@napi-rs/canvas';
import { describe, expect, it } from 'vitest';
import { applySoftMasks, filterFactoryFor, SoftMaskFilters, type StripMaker } from './soft_masks';

const context = (width: number, height: number) =>
  createCanvas(width, height).getContext('2d') as unknown as CanvasRenderingContext2D;
const strips: StripMaker = (width, height) => ({ context: context(width, height), release: () => undefined });
// As pdf.js provides it under Node.
globalThis.Path2D ??= Path2D as unknown as typeof globalThis.Path2D;

/**
 * A red layer and a mask of grey columns (black, grey, white, then nothing at all), composed as
 * pdf.js composes a soft mask: the named filter, then the mask drawn with "destination-in".
 */
function compose(filter: (factory: InstanceType<ReturnType<typeof filterFactoryFor>>) => string) {
  const filters = new SoftMaskFilters();
  const factory = new (filterFactoryFor(filters))();
  const layer = context(4, 2);
  const mask = context(4, 2);
  applySoftMasks(layer, filters, strips);
  applySoftMasks(mask, filters, strips);
  layer.fillStyle = '#f00';
  layer.fillRect(0, 0, 4, 2);
  ['#000', '#808080', '#fff'].forEach((colour, x) => {
    mask.fillStyle = colour;
    mask.fillRect(x, 0, 1, 2);
  });
  layer.filter = filter(factory);
  layer.globalCompositeOperation = 'destination-in';
  layer.drawImage(mask.canvas, 0, 0, 4, 2, 0, 0, 4, 2);
  const pixels = layer.getImageData(0, 0, 4, 2).data;
  return [0, 1, 2, 3].map((x) => [...pixels.subarray(x * 4, x * 4 + 4)]);
}

const halves = new Uint8Array(256).map((_, at) => (at < 128 ? 0 : 255));

describe('soft masks without canvas filters', () => {
  it.each<[string, Parameters<typeof compose>[0], number[]]>([
    // Without a conversion the mask's alpha is used: the three painted columns let the layer through.
    ['the mask\'s own alpha', () => 'none', [255, 255, 255, 0]],
    ['its luminosity', (factory) => factory.addLuminosityFilter(null), [0, 128, 255, 0]],
    ['its luminosity through a transfer function', (factory) => factory.addLuminosityFilter(halves), [0, 255, 255, 0]],
    ['its alpha through a transfer function', (factory) => factory.addAlphaFilter(halves.map((v) => 255 - v)), [0, 0, 0, 255]],
  ])('a layer keeps its colour and takes %s as its alpha', (_, filter, alphas) => {
    const pixels = compose(filter);
    expect(pixels.map((pixel) => pixel[3])).toEqual(alphas);
    pixels.filter((pixel) => pixel[3] > 0).forEach((pixel) => expect(pixel.slice(0, 3)).toEqual([255, 0, 0]));
  });

  it('names one conversion once, and forgets them when the renderer is done', () => {
    const filters = new SoftMaskFilters();
    const factory = new (filterFactoryFor(filters))();
    const name = factory.addLuminosityFilter(null);
    expect(factory.addLuminosityFilter(null)).toBe(name);
    expect(factory.addLuminosityFilter(halves)).not.toBe(name);
    expect(factory.addAlphaFilter(null)).toBe('none');
    expect(factory.addFilter()).toBe('none');
    factory.destroy();
    expect(filters.conversion(name)).toBeUndefined();
  });
});
