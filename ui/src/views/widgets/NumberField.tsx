/** A number input; an empty input reports nothing (not 0). */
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
  return (
    <span className="num">
      <input
        type="number"
        value={value === null || value === undefined || Number.isNaN(value) ? '' : value}
        min={min}
        max={max}
        step={step}
        placeholder={placeholder}
        onChange={(event) => {
          const text = event.target.value;
          onChange(text === '' ? null : Number(text));
        }}
      />
      {suffix ? <span className="suffix">{suffix}</span> : null}
    </span>
  );
}
