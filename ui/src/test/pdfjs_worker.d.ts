// pdf.js's worker module, which the Node tests run in their own thread; pdfjs-dist has no types
// for it.
declare module 'pdfjs-dist/legacy/build/pdf.worker.mjs' {
  export const WorkerMessageHandler: {
    setup(handler: unknown, port: unknown): unknown;
  };
}
