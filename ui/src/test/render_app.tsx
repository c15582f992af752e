import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { AppContext } from '../views/app_context';
import { createDropZoneHub } from '../views/drop/drop_zone_hub';
import { createHarness, type HarnessOptions } from './app_harness';

/** Renders a view inside the app's context, over the test harness and a drop hub. */
export function renderApp(element: ReactElement, options: HarnessOptions = {}) {
  const harness = createHarness(options);
  let stack: (Element | null)[] = [];
  // Like a real page, a point never finds an element that is hidden: it finds what lies beneath.
  const elementFromPoint = () =>
    stack.find((element) => element !== null && element.closest('[hidden]') === null) ?? null;
  const hub = createDropZoneHub({ elementFromPoint, devicePixelRatio: () => 1 });
  hub.install(harness.transport);
  const view = render(
    <AppContext.Provider value={{ store: harness.store, services: harness.services, hub }}>
      {element}
    </AppContext.Provider>,
  );
  /** Makes the next drag events land on the first shown of these elements, topmost first. */
  const pointAt = (...topmostFirst: (Element | null)[]) => {
    stack = topmostFirst;
  };
  return { ...harness, hub, view, pointAt };
}
