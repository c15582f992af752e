#!/usr/bin/env bash
# The averaged spectrum of a generated 10-minute stereo 48 kHz recording against ffmpeg decoding
# it to mono float into /dev/null, once as FLAC and once as 16-bit WAV; prints both ratios.
# Usage: bench/spectrum.sh [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}

cmake -S "$here" -B "$here/build" -G Ninja >/dev/null
cmake --build "$here/build" --target bench-spectrum >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Pink noise with a 16 kHz cut-off, as after a lossy encoder, in both channels.
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi \
  -i "anoisesrc=color=pink:sample_rate=48000:duration=600:amplitude=0.3" \
  -af "lowpass=f=16000,lowpass=f=16000" -ac 2 "$work/recording.flac"
ffmpeg -hide_banner -loglevel error -nostdin -i "$work/recording.flac" -c:a pcm_s16le \
  "$work/recording.wav"

for file in recording.flac recording.wav; do
  "$here/build/bin/bench-spectrum" "$work/$file" "$runs"
done
