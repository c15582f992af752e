import { useEffect, useState } from 'react';
import { formatDuration, parseDuration } from '../../shared/format';

function shown(value: number | null | undefined): string {
  return value === null || value === undefined ? '' : formatDuration(value, true);
}

/** A time typed as text; the value is reported when the field is left. */
export function TimeField({
  value,
  onChange,
  placeholder = '0:00.0',
}: {
  value: number | null | undefined;
  onChange: (seconds: number | null) => void;
  placeholder?: string;
}) {
  const [text, setText] = useState(() => shown(value));
  useEffect(() => setText(shown(value)), [value]);
  return (
    <input
      type="text"
      className="time"
      value={text}
      placeholder={placeholder}
      onChange={(event) => setText(event.target.value)}
      onBlur={() => {
        // The parent may keep the value it had, so the text is redrawn from the result here.
        const seconds = parseDuration(text);
        setText(shown(seconds));
        onChange(seconds);
      }}
      onKeyDown={(event) => {
        if (event.key === 'Enter') event.currentTarget.blur();
      }}
    />
  );
}
