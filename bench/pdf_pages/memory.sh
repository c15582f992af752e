#!/usr/bin/env bash
# The window's web process exporting large PDF pages: its memory before, at the peak and after
# each job (memory.ts says which pages). Needs a build with tests (bash scripts/build) and the
# end-to-end npm packages (bash scripts/deps).
#   bench/pdf_pages/memory.sh            (ONLY="A3" bench/pdf_pages/memory.sh: the cases named so)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/tests/e2e"
export NO_AT_BRIDGE=1 BENCH_FILE=memory.ts
exec bash "$root/tests/support/with-xvfb.sh" dbus-run-session -- \
  node node_modules/vitest/vitest.mjs run --root "$root/bench/pdf_pages"
