import { useRef, useState } from 'react';
import { heldToRule } from '../../shared/number_rule';

/**
 * What an edit of a number input reports: nothing for an empty input, the number brought inside
 * the limits, or no report at all (undefined) for text that is no number ("abc", which WebKit's
 * number input lets in while it gives the value ""), so the value in use stays.
 */
export function typedNumber(
  text: string,
  badInput: boolean,
  limits: { min?: number; max?: number; whole?: boolean },
): number | null | undefined {
  if (badInput) return undefined;
  if (text.trim() === '') return null;
  const number = Number(text);
  if (!Number.isFinite(number)) return undefined;
  return heldToRule(number, {
    min: limits.min ?? -Infinity,
    max: limits.max ?? Infinity,
    whole: limits.whole,
  });
}

/**
 * A number input; an empty input reports nothing (not 0). Each edit reports the typed number held
 * to min, max and, with `whole`, a whole number, so that the value in use always keeps them. While
 * it is being edited it shows what was typed, since putting the held value back under the cursor
 * would mix it with the next keys; once left (or on Enter) it shows the value in use.
 */
export function NumberField({
  value,
  onChange,
  min,
  max,
  step = 1,
  whole,
  placeholder,
  suffix,
}: {
  value: number | null | undefined;
  onChange: (value: number | null) => void;
  min?: number;
  max?: number;
  step?: number | 'any';
  whole?: boolean;
  placeholder?: string;
  suffix?: string;
}) {
  const [typed, setTyped] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const shown = value === null || value === undefined || Number.isNaN(value) ? '' : String(value);
  const leave = () => {
    setTyped(null);
    // Text that is no number reads as "" to the page, so the input would keep showing it.
    if (input.current && input.current.validity.badInput) input.current.value = shown;
  };
  return (
    <span className="num">
      <input
        ref={input}
        type="number"
        value={typed ?? shown}
        min={min}
        max={max}
        step={step}
        placeholder={placeholder}
        onChange={(event) => {
          const text = event.target.value;
          setTyped(text);
          const number = typedNumber(text, event.target.validity.badInput, { min, max, whole });
          if (number !== undefined) onChange(number);
        }}
        onBlur={leave}
        onKeyDown={(event) => {
          if (event.key === 'Enter') event.currentTarget.blur();
        }}
      />
      {suffix ? <span className="suffix">{suffix}</span> : null}
    </span>
  );
}
