#!/usr/bin/env bash
# Runs one decoder fuzzer from its seeds for a fixed number of inputs, always with the same random
# seed, so that a failure found in one run is found again in the next. Fails on a crash, a
# sanitizer report, a leak, an input that takes more than 30 s (a hang: the slowest take well
# under a second) or memory beyond the limits.
#   run.sh <fuzzer> <inputs> <seed folder>...
# A failing input is kept in artifacts/ in the working folder, for repeating it with
# `<fuzzer> <file>`.
set -euo pipefail
fuzzer=$1
inputs=$2
shift 2

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
artifacts="$PWD/artifacts"
mkdir -p "$artifacts"

# -max_total_time only guards against a machine far slower than usual; stopping there leaves out
# the last inputs of the fixed sequence, never changes the ones before.
"$fuzzer" -seed=1 -runs="$inputs" -max_total_time=120 -timeout=30 \
  -rss_limit_mb=1024 -malloc_limit_mb=256 -print_final_stats=1 \
  -artifact_prefix="$artifacts/$(basename "$fuzzer")-" "$corpus" "$@"
