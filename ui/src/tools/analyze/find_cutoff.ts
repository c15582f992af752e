// Where the high frequencies of an averaged spectrum stop, and whether they stop at a brick wall
// (the steep low-pass a lossy encoder leaves behind).

export interface Cutoff {
  /** Hz; 0 when nothing rises above the threshold. */
  cutoff: number;
  /** Hz where a brick-wall low-pass begins, or null. */
  wall: number | null;
}

/** The floor of the core's spectrum: 10 × log10(1e−20), also taken for a value it could not give. */
const SILENT_DB = -200;

/** Bins of the smoothed spectrum that must lie below the wall's foot. */
const WALL_DROP_DB = 30;
/** How far below the wall's top its foot starts. */
const WALL_EDGE_DB = 20;

/**
 * The cut-off of `spectrum` (dB per bin, bins spread evenly from 0 Hz to half of `rate`): the
 * highest bin of the smoothed spectrum that stays within `margin` dB of the 1–8 kHz level, or,
 * below a brick wall, within 10 dB above the floor beyond it.
 */
export function findCutoff(spectrum: readonly (number | null)[], rate: number, margin = 75): Cutoff {
  const bins = spectrum.length;
  const binToHz = (bin: number) => (bin * rate) / (2 * bins);
  const hzToBin = (hz: number) => Math.min(bins - 1, Math.round((hz * 2 * bins) / rate));
  const smooth = smoothed(spectrum, Math.max(2, Math.round(bins / 400)));

  const low = hzToBin(1000);
  const high = hzToBin(Math.min(8000, rate / 2 - 1));
  let sum = 0;
  for (let bin = low; bin <= high; bin += 1) sum += smooth[bin];
  const threshold = sum / Math.max(1, high - low + 1) - margin;

  const top = (level: number): number => {
    for (let bin = bins - 1; bin >= 1; bin -= 1) {
      if (smooth[bin] > level) return Math.round(binToHz(bin));
    }
    return 0;
  };

  let cutoff = top(threshold);
  let wall: number | null = null;
  const span = Math.max(1, hzToBin(2000));
  for (let bin = hzToBin(10000); bin + span < bins && !(smooth[bin] < threshold); bin += 1) {
    if (smooth[bin] - smooth[bin + span] <= WALL_DROP_DB) continue;
    let edge = bin;
    while (edge < bin + span && smooth[edge] > smooth[bin] - WALL_EDGE_DB) edge += 1;
    wall = Math.round(binToHz(edge));
    let beyond = 0;
    for (let at = bin + span; at < bins; at += 1) beyond += smooth[at];
    const floor = beyond / (bins - bin - span);
    cutoff = top(Math.max(threshold, floor + 10));
    break;
  }
  return { cutoff, wall };
}

/** Each bin as the mean of the bins within `reach` of it (fewer at the ends). */
function smoothed(spectrum: readonly (number | null)[], reach: number): number[] {
  const bins = spectrum.length;
  const prefix = new Float64Array(bins + 1);
  for (let bin = 0; bin < bins; bin += 1) {
    const value = spectrum[bin];
    prefix[bin + 1] = prefix[bin] + (typeof value === 'number' && Number.isFinite(value) ? value : SILENT_DB);
  }
  const out: number[] = new Array<number>(bins);
  for (let bin = 0; bin < bins; bin += 1) {
    const from = Math.max(0, bin - reach);
    const to = Math.min(bins - 1, bin + reach);
    out[bin] = (prefix[to + 1] - prefix[from]) / (to - from + 1);
  }
  return out;
}
