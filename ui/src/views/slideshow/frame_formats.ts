// The slideshow's frame formats, in the order the view lists them (the first is the default).
export interface FrameFormat {
  label: string;
  width: number;
  height: number;
}

export const FRAME_FORMATS: readonly FrameFormat[] = [
  { label: 'Full HD orizzontale (1920×1080)', width: 1920, height: 1080 },
  { label: 'HD orizzontale (1280×720)', width: 1280, height: 720 },
  { label: 'Verticale per storie (1080×1920)', width: 1080, height: 1920 },
  { label: 'Quadrato (1080×1080)', width: 1080, height: 1080 },
  { label: '4K (3840×2160)', width: 3840, height: 2160 },
];
