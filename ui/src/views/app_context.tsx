import { createContext, useContext } from 'react';
import type { ServiceLayer } from '../services/service_layer';
import type { AppStore } from '../store/app_store';
import type { DropZoneHub } from './drop/drop_zone_hub';

export interface AppServices {
  store: AppStore;
  services: ServiceLayer;
  hub: DropZoneHub;
}

export const AppContext = createContext<AppServices | null>(null);

export function useApp(): AppServices {
  const app = useContext(AppContext);
  if (!app) throw new Error('Sistema non inizializzato');
  return app;
}
