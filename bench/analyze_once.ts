// One audio analysis of the file named on the command line, as the interface runs it: the
// analysis engine over the real dispatcher (morfanto-driver). Exits 0 only when it succeeded.
import { createSystemBridge } from '../ui/src/bridge/system_bridge';
import { DriverTransport } from '../ui/src/test/driver_transport';
import { analyzeFile } from '../ui/src/tools/analyze/audio_analysis';

const transport = new DriverTransport();
try {
  const analysis = await analyzeFile(createSystemBridge(transport), process.argv[2]);
  if (!analysis.spectrogram.startsWith('data:image/png;base64,')) throw new Error('no spectrogram');
} finally {
  await transport.close();
}
