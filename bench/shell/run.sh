#!/usr/bin/env bash
# Measures the desktop shell in a real window on a virtual display: start-up to page loaded, the
# round trip of a small command, and raw bytes written and read through the bridge.
# Needs a build with tests (bash scripts/build) and the end-to-end npm packages (bash scripts/deps).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/tests/e2e"
export NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1920x1200x24" dbus-run-session -- \
  node node_modules/vitest/vitest.mjs run --root "$root/bench/shell"
