import { useState } from 'react';

/**
 * A number input; an empty input reports nothing (not 0). While it is being edited it shows what
 * was typed, since the parent may keep another value (a default for empty, a clamped one) and
 * putting that back under the cursor would mix it with the next keys; leaving it shows the value.
 */
export function NumberField({
  value,
  onChange,
  min,
  max,
  step = 1,
  placeholder,
  suffix,
}: {
  value: number | null | undefined;
  onChange: (value: number | null) => void;
  min?: number;
  max?: number;
  step?: number;
  placeholder?: string;
  suffix?: string;
}) {
  const [typed, setTyped] = useState<string | null>(null);
  const shown = value === null || value === undefined || Number.isNaN(value) ? '' : String(value);
  return (
    <span className="num">
      <input
        type="number"
        value={typed ?? shown}
        min={min}
        max={max}
        step={step}
        placeholder={placeholder}
        onChange={(event) => {
          const text = event.target.value;
          setTyped(text);
          onChange(text === '' ? null : Number(text));
        }}
        onBlur={() => setTyped(null)}
      />
      {suffix ? <span className="suffix">{suffix}</span> : null}
    </span>
  );
}
