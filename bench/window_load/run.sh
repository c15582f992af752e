#!/usr/bin/env bash
# Measures a small command's round trip through the real window with every core kept busy, against
# the same with the machine left alone, in one run, and prints the ratio of the two p99s.
# Needs a build with tests (bash scripts/build) and the end-to-end npm packages (bash scripts/deps).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/tests/e2e"
export NO_AT_BRIDGE=1
exec bash "$root/tests/support/with-xvfb.sh" dbus-run-session -- \
  node node_modules/vitest/vitest.mjs run --root "$root/bench/window_load"
