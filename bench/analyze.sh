#!/usr/bin/env bash
# One audio analysis of a generated 10-minute 48 kHz stereo FLAC, end to end through the core
# (probe, averaged spectrum, level and loudness run, spectrogram, read back by the page's code over
# morfanto-driver), against the work it cannot avoid done by ffmpeg alone: decoding the file,
# then its showspectrumpic run on the same file. Prints the pair ratios (target: wall ≤ 1.5).
#   bench/analyze.sh [pairs]   (default 5)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairs=${1:-5}
need ffmpeg node
build_targets bench-pair morfanto-driver

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
recording="$work/registrazione.flac"
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi \
  -i "anoisesrc=color=pink:sample_rate=48000:duration=600:amplitude=0.3" -ac 2 "$recording"

# The analysis as one Node program: the interface's code bundled for Node, three folders below
# the repository as the test transport expects, to find build/bin/morfanto-driver.
js="$root/build/bench-analyze/js"
(cd "$root/ui" && npx vite build --ssr "$root/bench/analyze_once.ts" --outDir "$js" \
  --emptyOutDir --logLevel error)
mv "$js/analyze_once.js" "$js/analyze_once.mjs"

# The spectrogram exactly as the analysis draws it.
graph='showspectrumpic=s=1280x512:legend=1:mode=combined:color=intensity:scale=log:fscale=lin:drange=120,scale=1564:668'
pair -n "$pairs" \
  --title "analysis of a 10-minute 48 kHz stereo FLAC: through the core vs ffmpeg decode + spectrogram" \
  -- node "$js/analyze_once.mjs" "$recording" \
  -- sh -c 'ffmpeg -hide_banner -v error -nostdin -i "$0" -f null - &&
            ffmpeg -hide_banner -v error -y -nostdin -i "$0" -lavfi "$1" -frames:v 1 "$2"' \
     "$recording" "$graph" "$work/peer.png"
