// The canvases pdf.js makes for itself while it draws a page (transparency groups, soft masks,
// patterns, images on their way to the page): made like the page's own canvas, in main memory,
// and applying soft masks themselves (soft_masks.ts). Given to pdf.js as its `CanvasFactory`.
import type { CanvasMaker } from './page_canvas';
import { applySoftMasks, type SoftMaskFilters } from './soft_masks';

interface RendererCanvas {
  canvas: HTMLCanvasElement | null;
  context: CanvasRenderingContext2D | null;
  release?: () => void;
}

export function canvasFactoryFor(makeCanvas: CanvasMaker, filters: SoftMaskFilters) {
  return class RendererCanvasFactory {
    create(width: number, height: number): RendererCanvas {
      if (width <= 0 || height <= 0) throw new Error('Invalid canvas size');
      const made = makeCanvas(width, height);
      if (!made) throw new Error('Rendering non riuscito');
      applySoftMasks(made.context, filters);
      return { canvas: made.context.canvas, context: made.context, release: made.release };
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
      entry.release?.();
      entry.canvas = null;
      entry.context = null;
    }
  };
}
