// Pixel buffers given back as soon as the drawing is done with them. A buffer left to the garbage
// collector stays with the web process for seconds or minutes (the pixels of 24 large photos,
// 1.1 GB, were still held 10 s after their page): moving its contents into an empty buffer
// (`ArrayBuffer.prototype.transfer`, which the web view has) frees them at once. Where it is
// missing (Node before 21), the collector still gives them back in its time.

export function giveBack(buffer: ArrayBufferLike): void {
  (buffer as { transfer?: (length: number) => ArrayBuffer }).transfer?.(0);
}
