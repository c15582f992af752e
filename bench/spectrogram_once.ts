// The spectrogram of the file named on the command line, drawn as the analysis draws it: probe,
// then the runs over the real dispatcher (morfanto-driver). Prints how it was drawn and how long
// it took; exits 0 only when a PNG came back.
import { createSystemBridge } from '../ui/src/bridge/system_bridge';
import { probeFile } from '../ui/src/services/probe';
import { DriverTransport } from '../ui/src/test/driver_transport';
import { drawSpectrogram, measuredPlan } from '../ui/src/tools/analyze/draw_spectrogram';

const transport = new DriverTransport();
try {
  const bridge = createSystemBridge(transport);
  const path = process.argv[2];
  const info = await probeFile(bridge, path);
  const stream = info.streams.find((candidate) => candidate.type === 'audio');
  if (!stream) throw new Error(info.error ?? 'no audio');
  const shape = { duration: info.duration ?? 0, sampleRate: stream.sampleRate ?? 44100, channels: stream.channels ?? 0 };
  const plan = await measuredPlan(bridge, path, stream.index, shape);
  const started = performance.now();
  const drawn = await drawSpectrogram(bridge, path, stream.index, shape);
  if (!drawn.picture.startsWith('data:image/png;base64,')) throw new Error('no spectrogram');
  const pieces = plan.kind === 'pieces' ? `${plan.pieces.length} pieces of ${plan.columns} columns` : plan.kind;
  console.log(`${pieces}; ${((performance.now() - started) / 1000).toFixed(1)} s${drawn.note ? '; ' + drawn.note : ''}`);
} finally {
  await transport.close();
}
