// An ICC profile for test PDFs, written at test time (version 2, an RGB display profile of a
// matrix and curves): sRGB's primaries with straight curves, so a colour-managed renderer draws
// a channel value v as sRGB's encoding of the linear light v (0.5 gives 188), while one that
// ignores the profile draws v as it is (0.5 gives 128).

const D50: [number, number, number] = [0.9642, 1, 0.8249];
/** sRGB's primaries adapted to D50, as sRGB's own profile has them. */
const PRIMARIES: Record<'rXYZ' | 'gXYZ' | 'bXYZ', [number, number, number]> = {
  rXYZ: [0.4361, 0.2225, 0.0139],
  gXYZ: [0.3851, 0.7169, 0.0971],
  bXYZ: [0.1431, 0.0606, 0.7141],
};

/** The 8-bit sRGB value of a linear light from 0 to 1. */
export function srgbEncoded(linear: number): number {
  const encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * linear ** (1 / 2.4) - 0.055;
  return Math.round(encoded * 255);
}

const ascii = (text: string) => [...text].map((char) => char.charCodeAt(0));
const u32 = (value: number) => [value >>> 24, (value >>> 16) & 255, (value >>> 8) & 255, value & 255];
const s15Fixed16 = (value: number) => u32(Math.round(value * 65536) >>> 0);
const xyzTag = (xyz: number[]) => [...ascii('XYZ '), ...u32(0), ...xyz.flatMap(s15Fixed16)];

/** The bytes of the profile. */
export function linearSrgbProfile(): Uint8Array {
  const description = ascii('linear sRGB\0');
  // One curve of one entry, gamma 1.0 in u8Fixed8, shared by the three channels.
  const curve = [...ascii('curv'), ...u32(0), ...u32(1), 1, 0];
  const tags: [string, number[]][] = [
    ['desc', [...ascii('desc'), ...u32(0), ...u32(description.length), ...description, ...new Array(78).fill(0)]],
    ['wtpt', xyzTag(D50)],
    ...Object.entries(PRIMARIES).map(([name, xyz]): [string, number[]] => [name, xyzTag(xyz)]),
    ['rTRC', curve],
  ];
  const table: number[] = [];
  const data: number[] = [];
  let offset = 128 + 4 + 12 * (tags.length + 2);
  for (const [name, bytes] of tags) {
    table.push(...ascii(name), ...u32(offset), ...u32(bytes.length));
    const padded = [...bytes, ...new Array((4 - (bytes.length % 4)) % 4).fill(0)];
    data.push(...padded);
    offset += padded.length;
  }
  const curveAt = table.slice(-8);
  table.push(...ascii('gTRC'), ...curveAt, ...ascii('bTRC'), ...curveAt);
  const header = [
    ...u32(offset), ...u32(0), 2, 0x10, 0, 0, ...ascii('mntrRGB XYZ '),
    ...u32(2024 << 16 | 1), ...u32(1 << 16), ...u32(0),
    ...ascii('acsp'), ...new Array(24).fill(0), ...u32(0),
    ...D50.flatMap(s15Fixed16), ...new Array(48).fill(0),
  ];
  return new Uint8Array([...header, ...u32(tags.length + 2), ...table, ...data]);
}
