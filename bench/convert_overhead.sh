#!/usr/bin/env bash
# One conversion with the default video preset (MP4, H.264 + AAC) of a generated clip through the
# application's path, morfanto-driver (the real dispatcher) running ffmpeg_run with its progress
# channel, against the same ffmpeg command run by hand; each as whole processes, in turn on the
# same CPUs. Both sides hand their standard output to grep, which checks that the run succeeded
# (the call's answer; ffmpeg's last progress block), so each pays the same small reader.
#   bench/convert_overhead.sh [pairs] [seconds]   (defaults 5 and 10)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairs=${1:-5}
seconds=${2:-10}
need ffmpeg
build_targets bench-pair morfanto-driver

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/clip.mov"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
  -c:v libx264 -preset ultrafast -c:a aac "$clip"

# The arguments the conversion plan gives for "mp4-h264" with the default settings.
args_for() {
  printf '%s\n' -hide_banner -y -nostdin -progress pipe:1 -nostats -i "$clip" -map 0:v:0 \
    -map '0:a:0?' -vf format=yuv420p -c:v libx264 -preset medium -crf 22 -c:a aac -b:a 192k \
    -movflags +faststart "$1"
}

# The call as the interface makes it: one line of the driver's input.
json=$(args_for "$work/core.mp4" | awk 'BEGIN { printf "[" } { gsub(/\\/, "\\\\"); gsub(/"/, "\\\""); printf "%s\"%s\"", (NR > 1 ? "," : ""), $0 } END { printf "]" }')
printf '{"id":"run","cmd":"ffmpeg_run","args":{"id":"bench","args":%s,"onProgress":"p"}}\n' \
  "$json" >"$work/call.jsonl"
mapfile -t by_hand < <(args_for "$work/hand.mp4")

pair -n "$pairs" \
  --title "MP4 (H.264 + AAC) of a ${seconds} s 1280x720 clip: through the core vs ffmpeg by hand" \
  -- sh -c '"$0" <"$1" | grep -q "^{\"id\":\"run\",\"ok\""' "$bin/morfanto-driver" "$work/call.jsonl" \
  -- sh -c '"$0" "$@" | grep -q "^progress=end"' ffmpeg "${by_hand[@]}"
