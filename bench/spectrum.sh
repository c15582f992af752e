#!/usr/bin/env bash
# The averaged spectrum of a generated 10-minute stereo 48 kHz recording, bench-spectrum (the
# native library's average_spectrum: ffmpeg decoding to mono float through a pipe, then the
# transforms), against ffmpeg decoding the same stream to mono float into /dev/null; each as a
# whole process, in turn on the same CPUs; once as FLAC and once as 16-bit WAV.
#   bench/spectrum.sh [pairs]     (default 7)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairs=${1:-7}
need ffmpeg
build_targets bench-pair bench-spectrum

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Pink noise with a 16 kHz cut-off, as after a lossy encoder, in both channels.
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi \
  -i "anoisesrc=color=pink:sample_rate=48000:duration=600:amplitude=0.3" \
  -af "lowpass=f=16000,lowpass=f=16000" -ac 2 "$work/recording.flac"
ffmpeg -hide_banner -loglevel error -nostdin -i "$work/recording.flac" -c:a pcm_s16le \
  "$work/recording.wav"

for file in recording.flac recording.wav; do
  pair -n "$pairs" \
    --title "Spectrum of a 10-minute stereo 48 kHz $file: the native library vs ffmpeg to mono f32" \
    -- "$bin/bench-spectrum" "$work/$file" \
    -- ffmpeg -hide_banner -nostdin -v error -i "$work/$file" -t 600 -ac 1 -f f32le -y /dev/null
  echo
done
