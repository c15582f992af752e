import { useEffect, useState, type RefObject } from 'react';
import type { Size } from './crop_geometry';

// The picture area's inner size before it has been measured.
const UNMEASURED: Size = { width: 800, height: 450 };
const PADDING = 32;

/** The inner size of the picture area, kept up to date while the window is resized. */
export function useStageSize(ref: RefObject<HTMLElement | null>): Size {
  const [size, setSize] = useState<Size>(UNMEASURED);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () => {
      // A layout that has not happened yet reports 0: keep the size until there is one.
      if (element.clientWidth > 0 && element.clientHeight > 0) {
        setSize({ width: element.clientWidth - PADDING, height: element.clientHeight - PADDING });
      }
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [ref]);
  return size;
}
