import { useRef, type PointerEvent } from 'react';
import type { Trim } from './trim_points';

type Dragged = 'playhead' | 'in' | 'out';

/** The bar of a video's length: the kept band, a handle at each trim point, and the playhead. */
export function Timeline({
  duration,
  trim,
  playhead,
  onSeek,
  onIn,
  onOut,
}: {
  duration: number;
  trim: Trim;
  playhead: number;
  onSeek: (seconds: number) => void;
  onIn: (seconds: number) => void;
  onOut: (seconds: number) => void;
}) {
  const bar = useRef<HTMLDivElement>(null);
  const dragged = useRef<Dragged | null>(null);
  const percent = (seconds: number) => `${duration > 0 ? (seconds / duration) * 100 : 0}%`;

  const timeAt = (event: PointerEvent): number | null => {
    const box = bar.current?.getBoundingClientRect();
    if (!box || box.width <= 0) return null;
    const share = Math.min(Math.max((event.clientX - box.left) / box.width, 0), 1);
    return share * duration;
  };
  const follow = (event: PointerEvent) => {
    const seconds = timeAt(event);
    if (seconds === null || dragged.current === null) return;
    if (dragged.current === 'in') onIn(seconds);
    else if (dragged.current === 'out') onOut(seconds);
    else onSeek(seconds);
  };

  return (
    <div
      ref={bar}
      className="ed-bar"
      onPointerDown={(event) => {
        const handle = (event.target as HTMLElement).dataset.trim;
        dragged.current = handle === 'in' || handle === 'out' ? handle : 'playhead';
        event.currentTarget.setPointerCapture?.(event.pointerId);
        follow(event);
      }}
      onPointerMove={follow}
      onPointerUp={() => {
        dragged.current = null;
      }}
    >
      <div className="ed-band" style={{ left: percent(trim.start), width: percent(trim.end - trim.start) }} />
      <div className="ed-trim" data-trim="in" title="Inizio" style={{ left: percent(trim.start) }} />
      <div className="ed-trim" data-trim="out" title="Fine" style={{ left: percent(trim.end) }} />
      <div className="ed-playhead" style={{ left: percent(playhead) }} />
    </div>
  );
}
