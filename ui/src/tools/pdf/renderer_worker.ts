// The renderer's worker script: pdf.js's own worker, started with its warnings passed on to the
// page and the images of a page bounded. The console and the port must be in place before pdf.js's
// module runs, hence the order of imports.
import './worker_setup';
import 'pdfjs-dist/legacy/build/pdf.worker.min.mjs';
