import { useState } from 'react';
import { formatTimeToMillis, parseDuration } from '../../shared/format';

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
      value={typed ?? formatTimeToMillis(value)}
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
