#!/usr/bin/env bash
# Decodes a generated 24-megapixel JPEG with the library and with djpeg and prints the ratio.
# Usage: bench/decode_jpeg.sh [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-9}

cmake -S "$here" -B "$here/build" -G Ninja >/dev/null
cmake --build "$here/build" --target bench-decode-jpeg >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 6000 × 4000, 4:2:0, fine detail and noise like a camera picture.
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i testsrc2=size=6000x4000 \
  -vf "noise=alls=12:allf=t" -frames:v 1 -pix_fmt yuvj420p -q:v 2 "$work/photo.jpg"

"$here/build/bin/bench-decode-jpeg" "$work/photo.jpg" "$runs"
