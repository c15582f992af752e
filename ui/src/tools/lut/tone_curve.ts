// Tone curves of a preset: point lists on 0..255 turned into a monotone cubic curve on 0..1
// (Hermite segments whose tangents are held by the Fritsch–Carlson limit, so that a rising list of
// points never gives a curve that dips between them).

export type CurvePoint = readonly [number, number];
export type Curve = (x: number) => number;

/** The curve through the points, or null when they give none (fewer than 2, or the identity). */
export function toneCurve(points: readonly CurvePoint[] | null | undefined): Curve | null {
  if (!points || points.length < 2) return null;
  const sorted = [...points].sort((a, b) => a[0] - b[0]);
  const xs = Float64Array.from(sorted, (point) => point[0] / 255);
  const ys = Float64Array.from(sorted, (point) => point[1] / 255);
  const n = xs.length;
  const identity = xs.every((x, k) => Math.abs(x - ys[k]) < 1e-6);
  if (identity && xs[0] === 0 && xs[n - 1] === 1) return null;

  const secants = new Float64Array(n - 1);
  for (let k = 0; k < n - 1; k++) {
    secants[k] = (ys[k + 1] - ys[k]) / Math.max(1e-9, xs[k + 1] - xs[k]);
  }
  const tangents = new Float64Array(n);
  tangents[0] = secants[0];
  for (let k = 1; k < n - 1; k++) {
    const before = secants[k - 1];
    const after = secants[k];
    tangents[k] = before * after <= 0 ? 0 : (before + after) / 2;
  }
  tangents[n - 1] = secants[n - 2];
  for (let k = 0; k < n - 1; k++) {
    const a = secants[k];
    if (Math.abs(a) < 1e-12) {
      tangents[k] = 0;
      tangents[k + 1] = 0;
      continue;
    }
    const alpha = tangents[k] / a;
    const beta = tangents[k + 1] / a;
    const length = alpha * alpha + beta * beta;
    if (length > 9) {
      const tau = 3 / Math.sqrt(length);
      tangents[k] = tau * alpha * a;
      tangents[k + 1] = tau * beta * a;
    }
  }

  return (x: number): number => {
    if (x <= xs[0]) return ys[0];
    if (x >= xs[n - 1]) return ys[n - 1];
    let k = 0;
    while (k < n - 2 && x > xs[k + 1]) k++;
    const h = xs[k + 1] - xs[k];
    const s = (x - xs[k]) / h;
    const s2 = s * s;
    const s3 = s2 * s;
    return (
      (2 * s3 - 3 * s2 + 1) * ys[k] +
      (s3 - 2 * s2 + s) * h * tangents[k] +
      (-2 * s3 + 3 * s2) * ys[k + 1] +
      (s3 - s2) * h * tangents[k + 1]
    );
  };
}
