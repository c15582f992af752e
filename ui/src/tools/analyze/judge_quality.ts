// The verdict on a file from its cut-off frequency, sample rate, codec and brick wall.
import { oneDecimal, rateKhz } from './analysis_texts';
import { isLosslessCodec } from './lossless';

export type VerdictLevel = 'ok' | 'warn' | 'bad';

export interface Verdict {
  level: VerdictLevel;
  /** The short quality label. */
  estimate: string;
  /** The verdict's sentence. */
  text: string;
}

/** The lowest cut-off of each lossy quality, best first. */
const LOSSY_ESTIMATES: readonly [number, string][] = [
  [20200, 'Simile a MP3 320 kbps / AAC di alta qualità'],
  [19300, 'Simile a MP3 256 kbps / V0'],
  [18300, 'Simile a MP3 192 kbps / V2'],
  [17300, 'Simile a MP3 160 kbps'],
  [15800, 'Simile a MP3 128 kbps'],
];
const BELOW_LOSSY = 'Inferiore a 128 kbps (o registrazione con banda limitata)';

/** Content that stops below this, in a file sampled above 48 kHz, was resampled up. */
const HIRES_CONTENT_HZ = 26000;
/** Content that stops below this came from a compressed file. */
const COMPRESSED_TOP_HZ = 19500;

const khzOneDecimal = (hz: number) => oneDecimal(hz / 1000);

export function judgeQuality(
  cutoff: number,
  rate: number,
  codec: string,
  wall: number | null,
): Verdict {
  const lossless = isLosslessCodec(codec);
  const full = cutoff >= Math.min(21000, (0.95 * rate) / 2);
  const estimate = full
    ? rate > 48000 && cutoff > 24000
      ? 'Alta risoluzione reale'
      : 'Spettro completo (qualità CD o superiore)'
    : (LOSSY_ESTIMATES.find(([least]) => cutoff >= least)?.[1] ?? BELOW_LOSSY);

  let top = Infinity;
  if (rate > 48000) {
    top = Math.min(cutoff, wall !== null && wall <= HIRES_CONTENT_HZ ? wall : Infinity);
  }

  if (top <= HIRES_CONTENT_HZ) {
    const compressed = top < COMPRESSED_TOP_HZ;
    return {
      level: 'bad',
      estimate: compressed ? estimate : 'Qualità CD ricampionata',
      text:
        `Falso hi-res: file a ${rateKhz(rate)} kHz ma il contenuto si ferma a ` +
        `${khzOneDecimal(top)} kHz. È stato ricampionato da ` +
        `${compressed ? 'un file compresso' : 'qualità CD (44,1/48 kHz)'}.`,
    };
  }
  if (lossless && !full && cutoff < COMPRESSED_TOP_HZ) {
    return {
      level: 'bad',
      estimate,
      text:
        `Probabile falso lossless: il formato è ${codec.toUpperCase()}, ma le frequenze si ` +
        `fermano a ${khzOneDecimal(cutoff)} kHz. È stato ricavato da un file compresso.`,
    };
  }
  if (lossless && !full) {
    return {
      level: 'warn',
      estimate,
      text:
        `Formato lossless con taglio a ${khzOneDecimal(cutoff)} kHz: potrebbe derivare da un ` +
        'MP3/AAC di alta qualità oppure da un master filtrato.',
    };
  }
  if (full) {
    return {
      level: 'ok',
      estimate,
      text: lossless
        ? 'Lo spettro arriva fino in cima: compatibile con un vero file lossless.'
        : 'Spettro completo: qualità molto alta per un file compresso.',
    };
  }
  if (cutoff >= 18500) return { level: 'ok', estimate, text: 'Buona qualità per un file compresso.' };
  if (cutoff >= 16000) {
    return { level: 'warn', estimate, text: 'Qualità media: mancano le frequenze più alte.' };
  }
  return {
    level: 'bad',
    estimate,
    text: 'Qualità bassa: molte frequenze alte sono state eliminate.',
  };
}
