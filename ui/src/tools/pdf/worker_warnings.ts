// In the renderer's worker: its warnings go to the page as messages (renderer_warnings.ts).
import { passOnWarnings, warningMessage } from './renderer_warnings';

passOnWarnings((warning) => self.postMessage(warningMessage(warning)));
