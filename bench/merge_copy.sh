#!/usr/bin/env bash
# A stream-copy merge of four 1-minute 1080p clips through the application's path (the merge
# engine bundled for node, over morfanto-driver: probes, the concat list, ffmpeg_run with its
# progress channel, clean-up) against the same concat done by hand with ffmpeg; each as whole
# processes, in turn on the same CPUs.
#   bench/merge_copy.sh [pairs]   (default 5)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairs=${1:-5}
need ffmpeg node
build_targets bench-pair morfanto-driver
esbuild="$root/tests/e2e/node_modules/.bin/esbuild"
[ -x "$esbuild" ] || (cd "$root/tests/e2e" && npm ci --silent)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/out"
"$esbuild" "$root/bench/merge/merge_run.ts" --bundle --platform=node --format=esm --log-level=warning \
  --outfile="$work/merge_run.mjs"

clips=()
for n in 1 2 3 4; do
  clip="$work/clip$n.mp4"
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=60" \
    -f lavfi -i "sine=frequency=$((220 * n)):sample_rate=48000:duration=60" \
    -c:v libx264 -preset ultrafast -crf 18 -pix_fmt yuv420p -c:a aac "$clip"
  clips+=("$clip")
done

# The list by hand, as the engine writes it.
{
  echo "ffconcat version 1.0"
  for clip in "${clips[@]}"; do echo "file '$clip'"; done
} >"$work/list.txt"

# Each run writes a fresh name: the engine never overwrites, so its outputs pile up in out/ and
# are cleared by the peer's side before it writes its own.
pair -n "$pairs" \
  --title "Stream-copy merge of four 1-minute 1080p clips: through the app vs ffmpeg's concat by hand" \
  -- sh -c 'rm -f "$2"/*; exec node "$0" "$1" "$2/unito.mp4" "$3" "$4" "$5" "$6"' \
     "$work/merge_run.mjs" "$bin/morfanto-driver" "$work/out" "${clips[@]}" \
  -- sh -c 'rm -f "$1"/*; exec ffmpeg -hide_banner -loglevel error -y -nostdin -f concat -safe 0 -i "$0" -map 0 -c copy -movflags +faststart "$1/a-mano.mp4"' \
     "$work/list.txt" "$work/out"
