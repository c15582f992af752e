import { Toggle } from './Toggle';

/**
 * One toggle per option, choosing several of them; `chosen` keeps the order in which they were
 * switched on (some tools write their outputs in that order).
 */
export function ChoiceToggles({
  options,
  chosen,
  onChange,
}: {
  options: readonly { value: string; label: string }[];
  chosen: readonly string[];
  onChange: (chosen: string[]) => void;
}) {
  const switchOne = (value: string, on: boolean) => {
    const others = chosen.filter((entry) => entry !== value);
    onChange(on ? [...others, value] : others);
  };
  return (
    <div className="toggles">
      {options.map((option) => (
        <Toggle
          key={option.value}
          label={option.label}
          on={chosen.includes(option.value)}
          onChange={(on) => switchOne(option.value, on)}
        />
      ))}
    </div>
  );
}
