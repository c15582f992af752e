// The canvases pdf.js makes for itself while it draws a page (transparency groups, soft masks,
// patterns, images on their way to the page): made like the page's own canvas, in main memory,
// and applying soft masks themselves (soft_masks.ts). Given to pdf.js as its `CanvasFactory`.
import type { CanvasMaker } from './page_canvas';
import { applySoftMasks, type SoftMaskFilters } from './soft_masks';

interface RendererCanvas {
  canvas: HTMLCanvasElement | null;
  context: CanvasRenderingContext2D | null;
}

export function canvasFactoryFor(makeCanvas: CanvasMaker, filters: SoftMaskFilters) {
  // By canvas: pdf.js hands some back in records of its own making, not the ones it was given.
  const releases = new WeakMap<object, () => void>();
  return class RendererCanvasFactory {
    create(width: number, height: number): RendererCanvas {
      if (width <= 0 || height <= 0) throw new Error('Invalid canvas size');
      const made = makeCanvas(width, height);
      if (!made) throw new Error('Rendering non riuscito');
      applySoftMasks(made.context, filters, makeCanvas);
      releases.set(made.context.canvas, made.release);
      return { canvas: made.context.canvas, context: made.context };
    }

    reset(entry: RendererCanvas, width: number, height: number): void {
      if (!entry.canvas || !entry.context) throw new Error('Canvas is not specified');
      entry.canvas.width = width;
      entry.canvas.height = height;
      // A resized canvas starts from its defaults, its filter among them.
      entry.context.filter = 'none';
    }

    destroy(entry: RendererCanvas): void {
      if (!entry.canvas) throw new Error('Canvas is not specified');
      releases.get(entry.canvas)?.();
      releases.delete(entry.canvas);
      entry.canvas = null;
      entry.context = null;
    }
  };
}
