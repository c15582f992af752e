import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { AppContext } from '../views/app_context';
import { createDropZoneHub } from '../views/drop/drop_zone_hub';
import { createHarness, type HarnessOptions } from './app_harness';

/** Renders a view inside the app's context, over the test harness and a drop hub. */
export function renderApp(element: ReactElement, options: HarnessOptions = {}) {
  const harness = createHarness(options);
  let pointed: Element | null = null;
  const hub = createDropZoneHub({ elementFromPoint: () => pointed, devicePixelRatio: () => 1 });
  hub.install(harness.transport);
  const view = render(
    <AppContext.Provider value={{ store: harness.store, services: harness.services, hub }}>
      {element}
    </AppContext.Provider>,
  );
  /** Makes the next drag events land on this element. */
  const pointAt = (target: Element | null) => {
    pointed = target;
  };
  return { ...harness, hub, view, pointAt };
}
