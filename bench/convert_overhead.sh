#!/usr/bin/env bash
# Times one conversion with the default video preset (MP4, H.264 + AAC) through the application's
# path, the core's ffmpeg_run with its progress channel (build/bin/morfanto-driver, the real
# dispatcher), against the same ffmpeg command run by hand on the same generated clip.
#   bench/convert_overhead.sh [rounds] [seconds]   (defaults 5 and 10; figures are medians)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
driver="$here/build/bin/morfanto-driver"
rounds=${1:-5}
seconds=${2:-10}
for need in "$driver" ffmpeg; do
  command -v "$need" >/dev/null || { echo "missing: $need" >&2; exit 1; }
done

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

now() { date +%s%N; }

# One ffmpeg_run through the driver; prints the wall time in ms of the call (send to answer).
through_core() {
  local output="$work/core.mp4" json id=run line start elapsed=""
  json=$(args_for "$output" | awk 'BEGIN { printf "[" } { gsub(/\\/, "\\\\"); gsub(/"/, "\\\""); printf "%s\"%s\"", (NR > 1 ? "," : ""), $0 } END { printf "]" }')
  coproc DRIVER { "$driver"; }
  # Wait until the driver answers before timing.
  printf '{"id":"ready","cmd":"fs_exists","args":{"path":"%s"}}\n' "$clip" >&"${DRIVER[1]}"
  IFS= read -r line <&"${DRIVER[0]}"
  start=$(now)
  printf '{"id":"%s","cmd":"ffmpeg_run","args":{"id":"bench","args":%s,"onProgress":"p"}}\n' "$id" "$json" >&"${DRIVER[1]}"
  while IFS= read -r line <&"${DRIVER[0]}"; do
    case "$line" in
      *'"channel"'*) ;;
      *'"error"'*) echo "ffmpeg_run failed: $line" >&2; exit 1 ;;
      *'"ok"'*) elapsed=$(( ($(now) - start) / 1000000 )); break ;;
    esac
  done
  exec {DRIVER[1]}>&-
  wait "$DRIVER_PID" 2>/dev/null || true
  [ -s "$output" ] || { echo "no output from the core" >&2; exit 1; }
  echo "$elapsed"
}

by_hand() {
  local output="$work/hand.mp4" start
  mapfile -t list < <(args_for "$output")
  start=$(now)
  ffmpeg "${list[@]}" >/dev/null 2>&1
  echo $(( ($(now) - start) / 1000000 ))
}

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

by_hand >/dev/null  # warm the file cache
core_times=()
hand_times=()
# The two take turns going first, so that neither always meets a warmer or busier machine.
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then
    core_times+=("$(through_core)")
    hand_times+=("$(by_hand)")
  else
    hand_times+=("$(by_hand)")
    core_times+=("$(through_core)")
  fi
done
core=$(printf '%s\n' "${core_times[@]}" | median)
hand=$(printf '%s\n' "${hand_times[@]}" | median)

echo "MP4 (H.264) of a ${seconds} s 1280x720 clip, median of $rounds rounds"
echo "through the core (ffmpeg_run):  ${core} ms"
echo "ffmpeg by hand:                 ${hand} ms"
echo "ratio core / by hand:           $(ratio "$core" "$hand")  (target <= 1.02)"
