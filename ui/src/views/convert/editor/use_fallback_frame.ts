import { useEffect, useState } from 'react';
import { useApp } from '../../app_context';

// A playhead that keeps moving asks for no frame until it rests this long.
const SETTLE_MS = 120;
const FRAME_WIDTH = 1280;

/**
 * In fallback mode, ffmpeg's frame of the video at the playhead, as a data URL, asked for once
 * the playhead has rested; a newer move cancels the waiting request. Null until one arrives, and
 * after a request that gave none.
 */
export function useFallbackFrame(path: string, active: boolean, seconds: number): string | null {
  const { services } = useApp();
  const [frame, setFrame] = useState<string | null>(null);
  useEffect(() => {
    if (!active) return;
    let current = true;
    const timer = setTimeout(async () => {
      const url = await services.frame(path, seconds, FRAME_WIDTH);
      // A frame that could not be made leaves the picture empty, not showing another moment.
      if (current) setFrame(url);
    }, SETTLE_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [active, path, seconds, services]);
  return frame;
}
