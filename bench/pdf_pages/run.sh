#!/usr/bin/env bash
# Exports a generated 20-page text PDF at 150 DPI to PNG in the real window, against
# `pdftoppm -r 150 -png` on the same file, in turn on the same CPUs, and prints the pair ratios.
# Needs a build with tests (bash scripts/build) and the end-to-end npm packages (bash scripts/deps).
#   bench/pdf_pages/run.sh [pairs]     (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v pdftoppm >/dev/null || { echo "missing: pdftoppm (poppler-utils)" >&2; exit 1; }
cd "$root/tests/e2e"
export NO_AT_BRIDGE=1 BENCH_PAIRS=${1:-5}
exec taskset -c "${BENCH_CORES:-0,1}" bash "$root/tests/support/with-xvfb.sh" dbus-run-session -- \
  node node_modules/vitest/vitest.mjs run --root "$root/bench/pdf_pages"
