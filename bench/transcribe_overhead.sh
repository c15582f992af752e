#!/usr/bin/env bash
# Times the transcription of a 60 s WAV through the application's path, the core's transcribe
# (build/bin/morfanto-driver, the real dispatcher: model lookup, conversion with ffmpeg, whisper-cli,
# reading its JSON), against the same whisper-cli command run by hand on the same WAV. The model is
# generated (random weights) with the width and depth of whisper's "tiny" model, so whisper-cli
# does about as much work per window as with the real one.
#   bench/transcribe_overhead.sh [rounds]   (default 3; figures are medians)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build/bin"
driver="$bin/morfanto-driver"
rounds=${1:-3}
for need in "$driver" "$bin/whisper-cli" "$bin/morfanto-whisper-model" ffmpeg; do
  command -v "$need" >/dev/null || { echo "missing: $need" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
mkdir -p "$XDG_DATA_HOME" "$TMPDIR"
wav="$work/parlato.wav"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=220:sample_rate=16000:duration=60" \
  -ac 1 -c:a pcm_s16le "$wav"
threads=$(nproc); [ "$threads" -gt 8 ] && threads=8

now() { date +%s%N; }

# One transcribe through the driver; prints the wall time in ms of the call (send to answer).
through_core() {
  local line start elapsed="" data
  coproc DRIVER { "$driver"; }
  printf '{"id":"ready","cmd":"data_dir","args":{}}\n' >&"${DRIVER[1]}"
  IFS= read -r line <&"${DRIVER[0]}"
  data=$(sed -E 's/.*"ok":"([^"]*)".*/\1/' <<<"$line")
  if [ ! -f "$data/modelli/ggml-bench.bin" ]; then
    mkdir -p "$data/modelli"
    "$bin/morfanto-whisper-model" "$data/modelli/ggml-bench.bin" 384 4
  fi
  start=$(now)
  printf '{"id":"t","cmd":"transcribe","args":{"id":"bench","path":"%s","model":"bench","language":"it","onProgress":"p"}}\n' "$wav" >&"${DRIVER[1]}"
  while IFS= read -r line <&"${DRIVER[0]}"; do
    case "$line" in
      *'"channel"'*) ;;
      *'"error"'*) echo "transcribe failed: $line" >&2; exit 1 ;;
      *'"ok"'*) elapsed=$(( ($(now) - start) / 1000000 )); break ;;
    esac
  done
  exec {DRIVER[1]}>&-
  wait "$DRIVER_PID" 2>/dev/null || true
  echo "$elapsed"
}

by_hand() {
  local model start
  model=$(ls "$XDG_DATA_HOME"/*/modelli/ggml-bench.bin)
  start=$(now)
  "$bin/whisper-cli" -m "$model" -f "$wav" -l it -t "$threads" -oj -of "$work/a-mano" -pp \
    >/dev/null 2>&1
  echo $(( ($(now) - start) / 1000000 ))
}

through_core >/dev/null  # makes the model and warms the file cache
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
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
core=$(printf '%s\n' "${core_times[@]}" | median)
hand=$(printf '%s\n' "${hand_times[@]}" | median)

echo "Transcription of a 60 s WAV (generated model, tiny's size), median of $rounds rounds"
echo "through the core (transcribe):  ${core} ms"
echo "whisper-cli by hand:            ${hand} ms"
echo "ratio core / by hand:           $(awk -v a="$core" -v b="$hand" 'BEGIN { printf "%.3f", a / b }')  (target <= 1.05)"
