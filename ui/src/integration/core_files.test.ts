// @vitest-environment node
// The store and services over the real command dispatcher (build/bin/morfanto-driver).
import { mkdtempSync, readFileSync, rmSync, existsSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createSystemBridge } from '../bridge/system_bridge';
import { createJobQueue } from '../queue/job_queue';
import { capabilitiesLoader } from '../services/capabilities';
import { createDataFiles } from '../services/data_files';
import { pendingEngines } from '../services/engines';
import { createServiceLayer } from '../services/service_layer';
import { createAppStore } from '../store/app_store';
import { DriverTransport, driverBuilt } from '../test/driver_transport';

let home: string;
let transports: DriverTransport[] = [];

beforeEach(() => {
  home = mkdtempSync(join(tmpdir(), 'morfanto-ui-test-'));
});

afterEach(async () => {
  await Promise.all(transports.map((transport) => transport.close()));
  transports = [];
  rmSync(home, { recursive: true, force: true });
});

/** One run of the interface's logic: a fresh driver, services and store. */
function startApp() {
  const transport = new DriverTransport({ XDG_DATA_HOME: join(home, 'data') });
  transports.push(transport);
  const bridge = createSystemBridge(transport);
  const services = createServiceLayer({
    bridge: () => bridge,
    dialogs: () => transport,
    queue: createJobQueue(),
    caps: capabilitiesLoader(() => bridge),
    engines: pendingEngines,
    dataFiles: createDataFiles(() => bridge),
  });
  return { bridge, services, store: createAppStore(services) };
}

// Each case starts the core and runs ffmpeg several times: slow on a loaded machine.
describe.skipIf(!driverBuilt)('the interface over the real core', { timeout: 180_000 }, () => {
  it('saves a changed setting to impostazioni.json and reads it back after a restart', async () => {
    const first = startApp();
    await first.store.start();
    const dataDir = await first.bridge.dataDir();
    expect(dataDir.startsWith(join(home, 'data'))).toBe(true);
    const settingsPath = join(dataDir, 'impostazioni.json');
    expect(existsSync(settingsPath)).toBe(false);

    first.store.setState({ concurrency: 5 });
    first.store.setState({ favorites: ['flac', 'mp3'] });
    first.store.setState({ concurrency: 6 });
    await expect.poll(() => existsSync(settingsPath) && JSON.parse(readFileSync(settingsPath, 'utf8')).concurrency, { timeout: 30_000 }).toBe(6);
    const text = readFileSync(settingsPath, 'utf8');
    expect(text).toBe(
      JSON.stringify({ outputDir: null, concurrency: 6, autoStart: false, favorites: ['flac', 'mp3'], newPreset: 'auto', lutSample: null }, null, 2),
    );
    expect(text.endsWith('\n')).toBe(false);

    const second = startApp();
    await second.store.start();
    expect(second.store.getState()).toMatchObject({ concurrency: 6, favorites: ['flac', 'mp3'] });
  });

  it('keeps user presets in preset-personalizzati.json across a restart', async () => {
    const first = startApp();
    await first.store.start();
    const settings = first.store.settingsFor('opus');
    const id = await first.store.saveUserPreset('Podcast', { ...settings, audioBitrate: 64 });
    const second = startApp();
    await second.store.start();
    expect(second.store.findPreset(id!)).toMatchObject({ name: 'Podcast', group: 'Personalizzati', kind: 'audio' });
    expect(second.store.settingsFor(id!).audioBitrate).toBe(64);
  });

  it('starts with initial settings over a damaged settings file', async () => {
    const { bridge, store } = startApp();
    const dataDir = await bridge.dataDir();
    writeFileSync(join(dataDir, 'impostazioni.json'), '{"concurrency": "molte", "view": 7');
    await store.start();
    expect(store.getState()).toMatchObject({ concurrency: 2, view: 'convert' });
  });

  it('writes and reads bytes at a path with blanks, accents and "%"', async () => {
    const { services, bridge } = startApp();
    const path = join(home, 'uscita 100% città', 'ñ pagina.bin');
    const bytes = Uint8Array.from([0, 1, 2, 250, 255]);
    await services.writeFile(path, bytes);
    expect(new Uint8Array(readFileSync(path))).toEqual(bytes);
    expect(await bridge.readBytes(path)).toEqual(bytes);
    expect(await bridge.fileSize(path)).toBe(5);
  });

  it('passes the core error texts on unchanged', async () => {
    const { bridge } = startApp();
    const missing = join(home, 'manca.txt');
    await expect(bridge.readText(missing)).rejects.toThrow(`${missing}: No such file or directory (os error 2)`);
    expect(await bridge.exists(missing)).toBe(false);
  });

  it('probes a PDF for its size only', async () => {
    const { services } = startApp();
    const pdf = join(home, 'doc.pdf');
    mkdirSync(home, { recursive: true });
    writeFileSync(pdf, '%PDF-1.4\n');
    expect(await services.probe([pdf])).toEqual([{ path: pdf, name: 'doc.pdf', size: 9, kind: 'pdf', streams: [] }]);
  });
});
