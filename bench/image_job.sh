#!/usr/bin/env bash
# The image job on a generated 24-megapixel JPEG (decode, Lanczos3 to 1920 pixels wide, JPEG
# quality 85): bench-image-job (the native library's image job) against `vips resize` (the whole
# picture decoded, no shrink-on-load, Lanczos3 by default) and against ImageMagick's `convert`,
# each as a whole process, in turn on the same CPUs; then the job's peak memory.
#   bench/image_job.sh [pairs]     (default 7)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairs=${1:-7}
need ffmpeg vips convert taskset
build_targets bench-pair bench-image-job

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 6000 × 4000, 4:2:0, fine detail and noise like a camera picture.
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i testsrc2=size=6000x4000 \
  -vf "noise=alls=12:allf=t" -frames:v 1 -pix_fmt yuvj420p -q:v 2 "$work/photo.jpg"
ours=("$bin/bench-image-job" "$work/photo.jpg" "$work/ours.jpg" 1920)

job="Image job on a 6000x4000 JPEG (to 1920 wide, q85)"
pair -n "$pairs" --title "$job: the native library vs vips resize" \
  -- "${ours[@]}" \
  -- vips resize "$work/photo.jpg" "$work/vips.jpg[Q=85]" 0.32
echo
pair -n "$pairs" --title "$job: the native library vs ImageMagick convert" \
  -- "${ours[@]}" \
  -- convert "$work/photo.jpg" -filter Lanczos -resize 1920x -quality 85 "$work/magick.jpg"
echo

# Peak resident memory of the job (the most of three runs, on the same CPUs as above, since the
# pool's size follows them) against the decoded 8-bit RGB picture.
peak=0
for _ in 1 2 3; do
  kib=$(taskset -c "${BENCH_CORES:-0,1}" "${ours[@]}")
  [ "$kib" -gt "$peak" ] && peak=$kib
done
awk -v kib="$peak" 'BEGIN {
  decoded = 6000 * 4000 * 3 / 1048576
  printf "peak memory of the job: %.1f MiB = %.2f x the decoded RGB picture (%.1f MiB)\n",
    kib / 1024, kib / 1024 / decoded, decoded
}'
