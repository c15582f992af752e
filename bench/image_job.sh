#!/usr/bin/env bash
# The image job (decode a 24-megapixel JPEG, Lanczos3 to 1920 wide, JPEG quality 85) against
# `vips resize` and ImageMagick's `convert` on the same picture; prints the ratios and the job's
# peak memory.
# Usage: bench/image_job.sh [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}

cmake -S "$here" -B "$here/build" -G Ninja >/dev/null
cmake --build "$here/build" --target bench-image-job >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 6000 × 4000, 4:2:0, fine detail and noise like a camera picture.
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i testsrc2=size=6000x4000 \
  -vf "noise=alls=12:allf=t" -frames:v 1 -pix_fmt yuvj420p -q:v 2 "$work/photo.jpg"

"$here/build/bin/bench-image-job" "$work/photo.jpg" 6000 4000 "$work" "$runs"
