import { useCallback, useEffect, useRef, useState } from 'react';
import { mediaUrl } from '../../../bridge/registry';
import type { ConversionSettings } from '../../../services/presets/conversion_settings';
import { formatDuration } from '../../../shared/format';
import { fileName } from '../../../shared/paths';
import type { ConvertItem } from '../../../store/state';
import { useApp } from '../../app_context';
import { Icon } from '../../widgets/Icon';
import { TimeField } from '../../widgets/TimeField';
import { CropLayer } from './CropLayer';
import { RATIOS, ratioRect, stageScale, storedCrop, type Rect, type Size } from './crop_geometry';
import { fallbackNaturalSize } from './picture_size';
import { Timeline } from './Timeline';
import { storedTrim, withIn, withOut, type Trim } from './trim_points';
import { useFallbackFrame } from './use_fallback_frame';
import { useStageSize } from './use_stage_size';
import './editor.css';

const NO_PREVIEW_TEXT =
  'Anteprima non disponibile per questo formato (puoi comunque impostare il ritaglio a mano).';
// A playing video counts as at its out point this close to it.
const END_SLACK = 0.05;
const FRAME_STEP = 1 / 30;

function typingInField(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.tagName === 'SELECT' || target.isContentEditable)
  );
}

/** The crop and trim editor of one queued file, over the window until applied or closed. */
export function MediaEditor({ item, onClose }: { item: ConvertItem; onClose: () => void }) {
  const { store } = useApp();
  const info = item.info;
  const isVideo = info?.kind === 'video';
  const duration = info?.duration ?? 0;
  const [trim, setTrim] = useState<Trim>(() => ({
    start: item.settings.trimStart ?? 0,
    end: item.settings.trimEnd ?? duration,
  }));
  const [playhead, setPlayhead] = useState(trim.start);
  const [crop, setCrop] = useState<Rect | null>(() => (item.settings.crop ? { ...item.settings.crop } : null));
  const [ratio, setRatio] = useState<number | null>(null);
  const [playing, setPlaying] = useState(false);
  const [natural, setNatural] = useState<Size | null>(null);
  const [fallback, setFallback] = useState(false);
  const [imageFailed, setImageFailed] = useState(false);
  const stageRef = useRef<HTMLDivElement>(null);
  const videoRef = useRef<HTMLVideoElement>(null);
  const stage = useStageSize(stageRef);
  const frame = useFallbackFrame(item.path, isVideo && fallback, playhead);
  const scale = stageScale(stage, natural);

  const seek = useCallback(
    (seconds: number) => {
      const at = Math.min(Math.max(seconds, 0), duration);
      setPlayhead(at);
      if (!fallback && videoRef.current) videoRef.current.currentTime = at;
    },
    [duration, fallback],
  );

  const togglePlay = useCallback(() => {
    const video = videoRef.current;
    if (!video || fallback) return;
    if (playing) {
      video.pause();
      setPlaying(false);
      return;
    }
    // An ended video would start again from 0, not from the in point.
    if (video.ended || video.currentTime >= trim.end - END_SLACK || video.currentTime < trim.start) seek(trim.start);
    video.play()?.catch(() => setPlaying(false));
    setPlaying(true);
  }, [fallback, playing, seek, trim]);

  const markIn = useCallback(() => setTrim((current) => withIn(current, playhead)), [playhead]);
  const markOut = useCallback(() => setTrim((current) => withOut(current, playhead, duration)), [playhead, duration]);

  const apply = () => {
    const patch: Partial<ConversionSettings> = { crop: storedCrop(crop, natural) };
    if (isVideo) Object.assign(patch, storedTrim(trim, duration));
    store.patchItems([item.id], patch);
    onClose();
  };

  const chooseRatio = (value: number | null) => {
    setRatio(value);
    if (value !== null && natural) setCrop(ratioRect(value, natural));
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (typingInField(event.target)) return;
      // The editor owns the keyboard while it is open: the queue's keys must not act beneath it.
      event.stopPropagation();
      if (event.key === 'Escape') onClose();
      if (!isVideo) return;
      if (event.key === 'i' || event.key === 'I') markIn();
      else if (event.key === 'o' || event.key === 'O') markOut();
      else if (event.key === ' ') {
        event.preventDefault();
        togglePlay();
      } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
        const step = event.shiftKey ? 1 : FRAME_STEP;
        seek(playhead + (event.key === 'ArrowLeft' ? -step : step));
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [isVideo, markIn, markOut, onClose, playhead, seek, togglePlay]);

  const videoReady = () => {
    const video = videoRef.current;
    if (!video) return;
    if (!video.videoWidth) {
      setFallback(true);
      return;
    }
    setNatural({ width: video.videoWidth, height: video.videoHeight });
    video.currentTime = playhead;
  };

  const videoMoved = () => {
    const video = videoRef.current;
    if (!video || !playing) return;
    if (video.currentTime >= trim.end) {
      video.pause();
      video.currentTime = trim.end;
      setPlaying(false);
      setPlayhead(trim.end);
    } else setPlayhead(video.currentTime);
  };

  // The probe's duration can run past the picture's last frame: an out point there is never
  // reached, so the end of the video stops playing instead.
  const videoEnded = () => {
    const video = videoRef.current;
    if (!video || !playing) return;
    setPlaying(false);
    setPlayhead(Math.min(video.currentTime, trim.end));
  };

  // In fallback mode the picture is the frame on screen; without one there is nothing to crop on.
  const pictureMissing = imageFailed || (isVideo && fallback && !frame);

  let picture;
  if (isVideo && !fallback) {
    picture = (
      <video
        ref={videoRef}
        src={mediaUrl(item.path)}
        preload="auto"
        onLoadedMetadata={videoReady}
        onError={() => setFallback(true)}
        onTimeUpdate={videoMoved}
        onEnded={videoEnded}
      />
    );
  } else if (isVideo) {
    picture = frame ? (
      <img
        src={frame}
        alt=""
        draggable={false}
        onLoad={(event) => {
          const shown = event.currentTarget;
          // A picture that decoded to nothing tells no size.
          if (!shown.naturalWidth || !shown.naturalHeight) return;
          const size = { width: shown.naturalWidth, height: shown.naturalHeight };
          setNatural((known) => known ?? fallbackNaturalSize({ width: info?.width, height: info?.height }, size));
        }}
      />
    ) : null;
  } else if (imageFailed) {
    picture = <p className="muted ed-no-preview">{NO_PREVIEW_TEXT}</p>;
  } else {
    picture = (
      <img
        src={mediaUrl(item.path)}
        alt=""
        draggable={false}
        onLoad={(event) => setNatural({ width: event.currentTarget.naturalWidth, height: event.currentTarget.naturalHeight })}
        onError={() => setImageFailed(true)}
      />
    );
  }

  return (
    <div
      className="ed-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="ed-panel" role="dialog" aria-label="Editor">
        <div className="ed-head">
          <strong>{fileName(item.path)}</strong>
          <span className="muted small">
            Trascina sull'immagine per ritagliare
            {isVideo ? ' · I/O imposta inizio/fine · Spazio riproduce' : ''}
          </span>
        </div>
        <div className="ed-stage" ref={stageRef}>
          <CropLayer
            natural={pictureMissing ? null : natural}
            scale={scale}
            crop={crop}
            ratio={ratio}
            onCrop={setCrop}
          >
            {picture}
          </CropLayer>
        </div>
        {isVideo ? (
          <div className="ed-timeline">
            <button
              type="button"
              className="icon-btn"
              title="Riproduci (Spazio)"
              disabled={fallback}
              onClick={togglePlay}
            >
              <Icon name={playing ? 'stop' : 'play'} size={16} />
            </button>
            <span className="time">{formatDuration(playhead, true)}</span>
            <Timeline
              duration={duration}
              trim={trim}
              playhead={playhead}
              onSeek={seek}
              onIn={(at) => setTrim((current) => withIn(current, at))}
              onOut={(at) => setTrim((current) => withOut(current, at, duration))}
            />
            <span className="time">{formatDuration(duration, true)}</span>
          </div>
        ) : null}
        <div className="ed-foot">
          {isVideo ? (
            <div className="ed-trim-fields">
              <label>
                Inizio <TimeField value={trim.start} onChange={(at) => setTrim((current) => withIn(current, at ?? 0))} />
              </label>
              <button type="button" className="btn small" onClick={markIn}>
                Qui (I)
              </button>
              <label>
                Fine{' '}
                <TimeField value={trim.end} onChange={(at) => setTrim((current) => withOut(current, at ?? duration, duration))} />
              </label>
              <button type="button" className="btn small" onClick={markOut}>
                Qui (O)
              </button>
              <span className="muted small">Durata {formatDuration(trim.end - trim.start, true)}</span>
            </div>
          ) : null}
          <div className="ed-actions">
            <div className="seg">
              {RATIOS.map((entry) => (
                <button
                  key={entry.label}
                  type="button"
                  className={ratio === entry.value ? 'on' : ''}
                  onClick={() => chooseRatio(entry.value)}
                >
                  {entry.label}
                </button>
              ))}
            </div>
            {crop ? (
              <button type="button" className="link" onClick={() => setCrop(null)}>
                Rimuovi ritaglio
              </button>
            ) : null}
            <div className="spacer" />
            <button type="button" className="btn" onClick={onClose}>
              Annulla
            </button>
            <button type="button" className="btn primary" onClick={apply}>
              Applica
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
