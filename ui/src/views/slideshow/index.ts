// "Slideshow": a video from still images, with music and cross-fades.
import { makeSlideshow, type SlideshowOptions } from '../../tools/slideshow/make_slideshow';
import type { ToolRecord } from '../tool_record';
import { SlideshowView } from './SlideshowView';

export const slideshowTool: ToolRecord = {
  id: 'slideshow',
  label: 'Slideshow',
  View: SlideshowView,
  engine: (bridge) => ({
    slideshow: (options, context) => makeSlideshow(bridge(), options as unknown as SlideshowOptions, context),
  }),
};
