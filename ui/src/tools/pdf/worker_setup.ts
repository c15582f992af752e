// In the renderer's worker, before pdf.js runs: its warnings go to the page as messages
// (renderer_warnings.ts), and the images it sends a page are bounded (page_image_budget.ts).
import { boundPageImages, type WorkerPort } from './page_image_budget';
import { passOnWarnings, warningMessage } from './renderer_warnings';

const port = self as unknown as WorkerPort;
const warn = (warning: string) => port.postMessage(warningMessage(warning));
passOnWarnings(warn);
boundPageImages(port, warn);
