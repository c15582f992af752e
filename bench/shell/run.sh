#!/usr/bin/env bash
# Measures the desktop shell in a real window on a virtual display.
#  - In the page (measure.ts): start-up to page loaded, the round trip of a small command, and raw
#    bytes written and read through the bridge.
#  - Against a bare WebKitGTK window serving the same page (bench-bare-window), each side a whole
#    session driven the same way through WebKitWebDriver (window_session.mjs), in turn on the same
#    CPUs: start-up to page loaded and closed; the same with small command round trips between.
# Needs a build with tests (bash scripts/build) and the end-to-end npm packages (bash scripts/deps).
#   bench/shell/run.sh [pairs] [round trips]     (defaults 5 and 2000)
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
pairs=${1:-5}
trips=${2:-2000}

if [ "${BENCH_SHELL_DISPLAY:-}" != ready ]; then
  need Xvfb xauth dbus-run-session WebKitWebDriver node
  build_targets bench-pair bench-bare-window morfanto-e2e
  export NO_AT_BRIDGE=1 BENCH_SHELL_DISPLAY=ready
  exec bash "$root/tests/support/with-xvfb.sh" dbus-run-session -- bash "$0" "$pairs" "$trips"
fi

# A failure here still leaves the pairs below to run; the script's status reports it.
in_page=0
(cd "$root/tests/e2e" && node node_modules/vitest/vitest.mjs run --root "$root/bench/shell") ||
  in_page=$?

session=(node "$root/bench/shell/window_session.mjs")
ours=("${session[@]}" "$bin/morfanto-e2e" Morfanto)
peer=("${session[@]}" "$bin/bench-bare-window" bare-window)
echo
pair -n "$pairs" --title "Start-up to page loaded, then closed: our window vs a bare WebKitGTK window" \
  -- "${ours[@]}" 0 -- "${peer[@]}" 0 "$root/ui/dist"
echo
pair -n "$pairs" --title "The same with $trips command round trips: our window vs a bare WebKitGTK window" \
  -- "${ours[@]}" "$trips" -- "${peer[@]}" "$trips" "$root/ui/dist"
exit "$in_page"
