import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { createHarness } from '../test/app_harness';
import type { AppStore } from './app_store';

afterEach(cleanup);

describe('AppStore.select', () => {
  it('draws the view again only when the selected value changes', () => {
    const { store } = createHarness();
    let draws = 0;
    function ViewName({ from }: { from: AppStore }) {
      draws += 1;
      return <span>{from.select((state) => state.view)}</span>;
    }
    const { container } = render(<ViewName from={store} />);
    expect(container.textContent).toBe('convert');
    const before = draws;
    act(() => store.setState({ concurrency: 3 }));
    act(() => store.setState({ view: 'convert' }));
    expect(draws).toBe(before);
    act(() => store.setState({ view: 'merge' }));
    expect(container.textContent).toBe('merge');
    expect(draws).toBe(before + 1);
  });
});
