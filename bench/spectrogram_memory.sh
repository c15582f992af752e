#!/usr/bin/env bash
# Peak memory of the analysis's spectrogram for long recordings: a generated 48 kHz stereo FLAC of
# each length given, then G.723.1 and PCM in 1 ms packets, each just within what one run may draw,
# each drawn as the analysis draws it (spectrogram_once.ts over morfanto-driver), under
# /usr/bin/time -v. Its "Maximum resident set size" is that of the largest single process among
# node, the driver and every ffmpeg run they waited for. Up to an hour, and for the last two, the
# single showspectrumpic run over the whole file with no input limit is measured beside it. Not a
# pair: one side, one figure.
#   bench/spectrogram_memory.sh [hours...]   (default 1 10)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need ffmpeg node /usr/bin/time
build_targets morfanto-driver
[ $# -gt 0 ] || set -- 1 10

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
js="$root/build/bench-spectrogram/js"
(cd "$root/ui" && npx vite build --ssr "$root/bench/spectrogram_once.ts" --outDir "$js" \
  --emptyOutDir --logLevel error)
mv "$js/spectrogram_once.js" "$js/spectrogram_once.mjs"

# Peak resident MiB and wall seconds of a command, its own output after them.
measure() {
  local output kib wall
  output=$(/usr/bin/time -f '%M %e' -o "$work/time" "$@")
  read -r kib wall <"$work/time"
  printf '%7.0f MiB %7.1f s  %s\n' "$((kib / 1024))" "$wall" "$output"
}

# One showspectrumpic run over the whole file, as the analysis drew it before its input had a limit,
# or, given a number of seconds, before its frames were regrouped (its input limited to them).
single_run() {
  measure ffmpeg -hide_banner -v error -y -nostdin ${2:+-t "$2"} -i "$1" -lavfi \
    '[0:0]showspectrumpic=s=1280x512:legend=1:mode=combined:color=intensity:scale=log:fscale=lin:drange=120,scale=1564:668' \
    -frames:v 1 "$work/intero.png"
}

for hours in "$@"; do
  recording="$work/registrazione.flac"
  # A sine: FLAC keeps it small on disk, and the spectrogram's memory does not depend on the
  # content.
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "sine=frequency=997:sample_rate=48000:duration=$((hours * 3600))" \
    -ac 2 -sample_fmt s16 "$recording"
  echo "$hours h, 48 kHz stereo FLAC ($(du -m "$recording" | cut -f1) MB):"
  echo -n "  the analysis's spectrogram: "
  measure node "$js/spectrogram_once.mjs" "$recording"
  if [ "$hours" -le 1 ]; then
    echo -n "  one showspectrumpic run:    "
    single_run "$recording"
  fi
  rm -f "$recording"
done

# G.723.1 decodes into frames of 240 samples, each of which showspectrumpic alone keeps with its
# own overhead: several times the 4 bytes a sample the analysis counts. 8388 s of 8 kHz mono is
# just within one run's bound, so the analysis draws it in one run. A minute is encoded and
# repeated by stream copy (the content does not change the memory).
seconds=8388
ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "sine=frequency=997:sample_rate=8000:duration=60" -ac 1 -c:a g723_1 -b:a 6.3k "$work/minuto.wav"
recording="$work/g723.wav"
ffmpeg -hide_banner -loglevel error -nostdin -y -stream_loop -1 -i "$work/minuto.wav" -t "$seconds" -c copy "$recording"
echo "$seconds s, G.723.1 8 kHz mono WAV ($(du -m "$recording" | cut -f1) MB):"
echo -n "  the analysis's spectrogram: "
measure node "$js/spectrogram_once.mjs" "$recording"
echo -n "  one showspectrumpic run:    "
single_run "$recording"
rm -f "$recording"

# PCM in Matroska with 1 ms packets decodes into frames of 48 samples, with each of which
# showspectrumpic alone keeps about 1.2 KB. 1398 s of 48 kHz mono is just within one run's bound.
# The single run is limited to the duration: without a limit it takes about 6.9 GB.
seconds=1398
recording="$work/pcm48.mkv"
ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "sine=frequency=997:sample_rate=48000:duration=$seconds:samples_per_frame=48" \
  -ac 1 -c:a pcm_s16le "$recording"
echo "$seconds s, PCM 48 kHz mono in Matroska, 1 ms packets ($(du -m "$recording" | cut -f1) MB):"
echo -n "  the analysis's spectrogram: "
measure node "$js/spectrogram_once.mjs" "$recording"
echo -n "  one run, -t $seconds:           "
single_run "$recording" "$seconds"
