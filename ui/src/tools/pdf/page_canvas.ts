// The drawing surface a page is rendered onto and the encoder that turns it into an image file.
// In the window it is the web view's canvas; tests hand in another implementation.

export interface EncodedImage {
  /** The type the encoder actually produced: PNG when it cannot make the requested one. */
  type: string;
  bytes: Uint8Array;
}

export interface PageCanvas {
  readonly context: CanvasRenderingContext2D;
  /** The image of the canvas as `type` at `quality` (0 to 1), or null when nothing came out. */
  encode(type: string, quality: number): Promise<EncodedImage | null>;
  /** Gives the pixels back at once instead of at the next garbage collection. */
  release(): void;
}

/** A canvas of that size in whole pixels, or null when none can be made that large. */
export type CanvasMaker = (width: number, height: number) => PageCanvas | null;

/** The web view's own canvas and its `toBlob` encoder. */
export const webCanvas: CanvasMaker = (width, height) => {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  // Drawn in main memory: the accelerated canvas reads its pixels back for the encoder through
  // buffers that the web process keeps after the canvas is gone (0.4 GB after a 50-megapixel
  // page, against none this way), and it holds a second copy while encoding.
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context || canvas.width !== width || canvas.height !== height) return null;
  return {
    context,
    encode: (type, quality) =>
      new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, type, quality)).then(
        async (blob) => (blob ? { type: blob.type, bytes: new Uint8Array(await blob.arrayBuffer()) } : null),
      ),
    release() {
      canvas.width = 0;
      canvas.height = 0;
    },
  };
};
