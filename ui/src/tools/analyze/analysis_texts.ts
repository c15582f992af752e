// Number texts shared by the analysis verdicts, the cards and the exported picture.

/** v with one decimal, rounded on its decimal digits (16.45 gives "16.5"). */
export function oneDecimal(value: number): string {
  const tenths = Math.round(Number((value * 10).toPrecision(12)));
  return (tenths / 10).toFixed(1);
}

/** A rate in kHz in its shortest form: 96000 gives "96", 88200 gives "88.2". */
export function rateKhz(hz: number): string {
  return String(hz / 1000);
}

/** "44.1 kHz", "48 kHz": one decimal unless the frequency is a whole number of kHz. */
export function khzText(hz: number): string {
  return (hz % 1000 === 0 ? String(hz / 1000) : oneDecimal(hz / 1000)) + ' kHz';
}

/** "–" for no value, "-∞ dB" for minus infinity, else "-6.0 dB" (with the unit given). */
export function dbText(value: number | undefined, unit = 'dB'): string {
  if (value === undefined || Number.isNaN(value)) return '–';
  if (value === -Infinity) return '-∞ ' + unit;
  return oneDecimal(value) + ' ' + unit;
}
