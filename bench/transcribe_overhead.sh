#!/usr/bin/env bash
# The transcription of a 60 s WAV through the application's path, morfanto-driver (the real
# dispatcher) running transcribe (model lookup, conversion to 16 kHz mono with ffmpeg, whisper-cli,
# reading its JSON), against the same whisper-cli command run by hand on the same WAV; each as
# whole processes, in turn on the same CPUs. The model is generated (random weights) with the
# width and depth of whisper's "tiny" model, so whisper-cli does about as much work per window as
# with the real one. Our side hands its answers to grep, which checks that the call succeeded.
#   bench/transcribe_overhead.sh [pairs]   (default 5)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairs=${1:-5}
need ffmpeg getconf
build_targets bench-pair morfanto-driver whisper_cli morfanto-whisper-model

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The driver's data folder (where it looks for models) and temporary folders stay in $work.
export XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
mkdir -p "$XDG_DATA_HOME" "$TMPDIR"
wav="$work/parlato.wav"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=220:sample_rate=16000:duration=60" \
  -ac 1 -c:a pcm_s16le "$wav"

data=$(printf '{"id":"d","cmd":"data_dir","args":{}}\n' | "$bin/morfanto-driver" |
  sed -nE 's/^\{"id":"d","ok":"([^"]*)".*/\1/p')
[ -d "$data" ] || { echo "the driver named no data folder" >&2; exit 1; }
model="$data/modelli/ggml-bench.bin"
mkdir -p "$data/modelli"
"$bin/morfanto-whisper-model" "$model" 384 4

# The thread count the core gives whisper-cli: processors online, at most 8.
threads=$(getconf _NPROCESSORS_ONLN); [ "$threads" -gt 8 ] && threads=8
printf '{"id":"t","cmd":"transcribe","args":{"id":"bench","path":"%s","model":"bench","language":"it","onProgress":"p"}}\n' \
  "$wav" >"$work/call.jsonl"

pair -n "$pairs" --title "Transcription of a 60 s WAV: through the core vs whisper-cli by hand" \
  -- sh -c '"$0" <"$1" | grep -q "^{\"id\":\"t\",\"ok\""' "$bin/morfanto-driver" "$work/call.jsonl" \
  -- "$bin/whisper-cli" -m "$model" -f "$wav" -l it -t "$threads" -oj -of "$work/a-mano" -pp
