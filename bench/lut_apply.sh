#!/usr/bin/env bash
# Applies a 33-point ".cube" table to a generated 24-megapixel picture with the library and with
# ffmpeg's lut3d filter, and prints the ratio.
# Usage: bench/lut_apply.sh [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}

cmake -S "$here" -B "$here/build" -G Ninja >/dev/null
cmake --build "$here/build" --target bench-lut-apply >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 6000 × 4000 with fine detail and noise, like a camera picture.
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i testsrc2=size=6000x4000 \
  -vf "noise=alls=12:allf=t" -frames:v 1 -f rawvideo -pix_fmt rgba "$work/picture.rgba"
# A warm grade with a lifted black and a soft curve.
awk 'BEGIN {
  n = 33; print "TITLE \"bench\""; print "LUT_3D_SIZE " n
  for (b = 0; b < n; b++) for (g = 0; g < n; g++) for (r = 0; r < n; r++) {
    R = r / (n - 1); G = g / (n - 1); B = b / (n - 1)
    printf "%.6f %.6f %.6f\n", R ^ 0.9 * 0.97 + 0.02, G * 0.95 + 0.03, B * 0.88 + 0.05 * R
  }
}' > "$work/table.cube"

"$here/build/bin/bench-lut-apply" "$work/picture.rgba" 6000 4000 "$work/table.cube" "$runs"
