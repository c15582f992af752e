#!/usr/bin/env bash
# Decodes a generated 24-megapixel camera-like JPEG with the native library (bench-decode-jpeg)
# and with djpeg, each as a whole process, in turn on the same CPUs.
#   bench/decode_jpeg.sh [pairs]     (default 9)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairs=${1:-9}
need ffmpeg djpeg
build_targets bench-pair bench-decode-jpeg

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 6000 × 4000, 4:2:0, fine detail and noise like a camera picture.
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i testsrc2=size=6000x4000 \
  -vf "noise=alls=12:allf=t" -frames:v 1 -pix_fmt yuvj420p -q:v 2 "$work/photo.jpg"

pair -n "$pairs" --title "Decoding a 6000x4000 JPEG: the native library vs djpeg" \
  -- "$bin/bench-decode-jpeg" "$work/photo.jpg" \
  -- djpeg -outfile /dev/null "$work/photo.jpg"
