import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { getBridge, getTransport, registerBridge } from './bridge/registry';
import type { Transport } from './bridge/transport_api';
import { createJobQueue } from './queue/job_queue';
import { loadCapabilities } from './services/capabilities';
import { createDataFiles } from './services/data_files';
import { pendingEngines } from './services/engines';
import { createServiceLayer } from './services/service_layer';
import { createAppStore, type AppStore } from './store/app_store';
import { conversionEngines } from './tools/convert/conversion_engines';
import { lutPreviewEngine } from './tools/lut/lut_preview';
import { AppContext } from './views/app_context';
import { createDropZoneHub } from './views/drop/drop_zone_hub';
import { AppShell } from './views/shell/AppShell';

/** The operations a script in the web view may call to drive the store. */
export interface PageApi {
  addFiles: AppStore['addFiles'];
  setState: AppStore['setState'];
  getState: AppStore['getState'];
  analyzeFiles: AppStore['analyzeFiles'];
}

declare global {
  interface Window {
    __morfanto?: PageApi;
  }
}

/** Starts the interface in its fixed order and draws it into the root element. */
export function startInterface(transport: Transport, root: HTMLElement): AppStore {
  registerBridge(transport);

  const hub = createDropZoneHub();
  hub.install(transport);

  const queue = createJobQueue();
  const services = createServiceLayer({
    bridge: getBridge,
    dialogs: getTransport,
    queue,
    caps: loadCapabilities,
    engines: { ...pendingEngines, ...conversionEngines(getBridge), ...lutPreviewEngine(getBridge) },
    dataFiles: createDataFiles(getBridge),
  });
  const store = createAppStore(services);
  store.start().catch(() => undefined);

  window.__morfanto = {
    addFiles: store.addFiles,
    setState: store.setState,
    getState: store.getState,
    analyzeFiles: store.analyzeFiles,
  };

  createRoot(root).render(
    <StrictMode>
      <AppContext.Provider value={{ store, services, hub }}>
        <AppShell />
      </AppContext.Provider>
    </StrictMode>,
  );
  return store;
}
