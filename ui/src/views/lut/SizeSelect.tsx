import { LUT_SIZES } from './lut_choices';

/** The table sizes offered by both methods. */
export function SizeSelect({ value, onChange }: { value: number; onChange: (size: number) => void }) {
  return (
    <select value={value} onChange={(event) => onChange(Number(event.target.value))}>
      {LUT_SIZES.map((size) => (
        <option key={size.value} value={size.value}>
          {size.label}
        </option>
      ))}
    </select>
  );
}
