import { useState } from 'react';
import { parseDuration } from '../../shared/format';

/**
 * A time as the field shows it: "m:ss" or "h:mm:ss" with as many decimals as it holds, at least
 * one and at most three (ffmpeg gets milliseconds): 0:02.96, 1:30.0, 1:02:03.5. A field that shows
 * what it holds gives back the same value when it is left untouched.
 */
export function timeText(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return '';
  if (seconds < 0) return '-' + timeText(-seconds);
  // Whole milliseconds, so rounding can never give 60 seconds.
  const units = Math.round(seconds * 1000);
  const h = Math.floor(units / 3_600_000);
  const m = Math.floor((units % 3_600_000) / 60_000);
  const s = Math.floor((units % 60_000) / 1000);
  const fraction = String(units % 1000).padStart(3, '0').replace(/0{1,2}$/, '');
  const secondsText = `${String(s).padStart(2, '0')}.${fraction}`;
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${secondsText}` : `${m}:${secondsText}`;
}

/**
 * A time typed as text. While it is edited it shows what is typed; leaving it (or Enter) reports
 * the typed time, and then it shows the value the parent keeps. Left without an edit it reports
 * nothing, so a value is never changed by passing through the field.
 */
export function TimeField({
  value,
  onChange,
  placeholder = '0:00.0',
}: {
  value: number | null | undefined;
  onChange: (seconds: number | null) => void;
  placeholder?: string;
}) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <input
      type="text"
      className="time"
      value={typed ?? timeText(value)}
      placeholder={placeholder}
      onChange={(event) => setTyped(event.target.value)}
      onBlur={() => {
        if (typed === null) return;
        setTyped(null);
        onChange(parseDuration(typed));
      }}
      onKeyDown={(event) => {
        if (event.key === 'Enter') event.currentTarget.blur();
      }}
    />
  );
}
