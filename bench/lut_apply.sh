#!/usr/bin/env bash
# Applies a 33-point ".cube" table to a generated 24-megapixel RGBA picture read from a file:
# bench-lut-apply (the native library's Lut::load and apply_rgba8) against ffmpeg's lut3d filter
# (trilinear, like the library) into the null muxer, each as a whole process, in turn on the
# same CPUs.
#   bench/lut_apply.sh [pairs]     (default 7)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairs=${1:-7}
need ffmpeg awk
build_targets bench-pair bench-lut-apply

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

pair -n "$pairs" \
  --title "A 33-point .cube on a 6000x4000 RGBA picture: the native library vs ffmpeg lut3d" \
  -- "$bin/bench-lut-apply" "$work/picture.rgba" "$work/table.cube" \
  -- ffmpeg -hide_banner -v error -nostdin -f rawvideo -pix_fmt rgba -s 6000x4000 \
     -i "$work/picture.rgba" -vf "lut3d=file=$work/table.cube:interp=trilinear" -f null -
