import type { Filters } from '../../../bridge/core_types';
import {
  defaultFilters,
  type ConversionSettings,
} from '../../../services/presets/conversion_settings';
import { Field } from '../../widgets/Field';
import { Section } from '../../widgets/Section';
import { Slider } from '../../widgets/Slider';
import { Toggle } from '../../widgets/Toggle';
import { percent, type Patch } from './panel_parts';

const offsetPercent = (value: number) => `${Math.round((value - 1) * 100)}%`;

/** The adjustments of an image output. */
export function FiltersSection({ settings, patch }: { settings: ConversionSettings; patch: Patch }) {
  const filters = settings.imageFilters;
  const set = <K extends keyof Filters>(key: K, value: Filters[K]) =>
    patch({ imageFilters: { ...filters, [key]: value } });
  const slider = (
    label: string,
    key: 'brightness' | 'contrast' | 'saturation' | 'hue' | 'blur' | 'sharpen' | 'vignette',
    min: number,
    max: number,
    step: number,
    format?: (value: number) => string,
  ) => (
    <Field label={label}>
      <Slider value={filters[key]} onChange={(value) => set(key, value)} min={min} max={max} step={step} format={format} />
    </Field>
  );
  return (
    <Section
      title="Filtri"
      right={
        <button type="button" className="link" onClick={() => patch({ imageFilters: { ...defaultFilters } })}>
          Azzera
        </button>
      }
    >
      {slider('Esposizione', 'brightness', 0.2, 2, 0.05, offsetPercent)}
      {slider('Contrasto', 'contrast', 0.3, 2, 0.05, offsetPercent)}
      {slider('Saturazione', 'saturation', 0, 2.5, 0.05, percent)}
      {slider('Tonalità', 'hue', -180, 180, 1, (value) => `${value}°`)}
      {slider('Sfocatura', 'blur', 0, 30, 0.5)}
      {slider('Nitidezza', 'sharpen', 0, 5, 0.1)}
      {slider('Vignettatura', 'vignette', 0, 1, 0.05, percent)}
      <div className="toggles">
        <Toggle on={filters.grayscale} onChange={(on) => set('grayscale', on)} label="Bianco e nero" />
        <Toggle on={filters.sepia} onChange={(on) => set('sepia', on)} label="Seppia" />
        <Toggle on={filters.negate} onChange={(on) => set('negate', on)} label="Negativo" />
      </div>
    </Section>
  );
}
