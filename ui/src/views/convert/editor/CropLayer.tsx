import { useRef, type PointerEvent, type ReactNode } from 'react';
import {
  clampPoint,
  DRAW_THRESHOLD,
  fitRect,
  MIN_CROP,
  moveRect,
  oppositeCorner,
  spanRect,
  type Point,
  type Rect,
  type Size,
} from './crop_geometry';

type Drag =
  | { kind: 'draw'; start: Point }
  | { kind: 'move'; start: Point; rect: Rect }
  | { kind: 'corner'; fixed: Point };

const HANDLES = ['nw', 'ne', 'sw', 'se'];

/**
 * The picture at scale `scale` with the crop drawn over it. Drawing, moving and resizing work in
 * source pixels once the natural size is known; without it the picture is shown alone.
 */
export function CropLayer({
  natural,
  scale,
  crop,
  ratio,
  onCrop,
  children,
}: {
  natural: Size | null;
  scale: number;
  crop: Rect | null;
  ratio: number | null;
  onCrop: (update: (crop: Rect | null) => Rect | null) => void;
  children: ReactNode;
}) {
  const layer = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);

  const sourcePoint = (event: PointerEvent): Point | null => {
    if (!natural || !layer.current) return null;
    const box = layer.current.getBoundingClientRect();
    return clampPoint({ x: (event.clientX - box.left) / scale, y: (event.clientY - box.top) / scale }, natural);
  };

  const press = (event: PointerEvent) => {
    const point = sourcePoint(event);
    if (!point || event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    const handle = (event.target as HTMLElement).dataset.handle;
    if (crop && handle) drag.current = { kind: 'corner', fixed: oppositeCorner(crop, handle) };
    else if (crop && point.x >= crop.x && point.x <= crop.x + crop.w && point.y >= crop.y && point.y <= crop.y + crop.h) {
      drag.current = { kind: 'move', start: point, rect: crop };
    } else drag.current = { kind: 'draw', start: point };
  };

  const follow = (event: PointerEvent) => {
    const current = drag.current;
    const point = sourcePoint(event);
    if (!current || !point || !natural) return;
    if (current.kind === 'move') {
      onCrop(() => moveRect(current.rect, point.x - current.start.x, point.y - current.start.y, natural));
    } else if (current.kind === 'corner') {
      onCrop(() => fitRect(spanRect(current.fixed, point), current.fixed, ratio, natural));
    } else if (Math.abs(point.x - current.start.x) >= DRAW_THRESHOLD || Math.abs(point.y - current.start.y) >= DRAW_THRESHOLD) {
      onCrop(() => fitRect(spanRect(current.start, point), current.start, ratio, natural));
    }
  };

  const release = () => {
    if (!drag.current) return;
    drag.current = null;
    onCrop((rect) => (rect && (rect.w < MIN_CROP || rect.h < MIN_CROP) ? null : rect));
  };

  const size = natural ? { width: natural.width * scale, height: natural.height * scale } : undefined;
  return (
    <div
      ref={layer}
      className="ed-picture"
      data-testid="ed-picture"
      style={size}
      onPointerDown={press}
      onPointerMove={follow}
      onPointerUp={release}
      onPointerCancel={release}
    >
      {children}
      {crop && natural ? (
        <div
          className="ed-crop"
          data-testid="ed-crop"
          style={{ left: crop.x * scale, top: crop.y * scale, width: crop.w * scale, height: crop.h * scale }}
        >
          <div className="ed-thirds" />
          <span className="ed-crop-size">
            {Math.round(crop.w)}×{Math.round(crop.h)}
          </span>
          {HANDLES.map((handle) => (
            <div key={handle} className={`ed-handle ${handle}`} data-handle={handle} />
          ))}
        </div>
      ) : null}
    </div>
  );
}
