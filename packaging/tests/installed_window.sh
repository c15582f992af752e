#!/usr/bin/env bash
# Installs the build into a temporary prefix, puts the test build of the application
# (morfanto-e2e, which WebDriver can drive) beside the installed programs, and runs the window
# tests of tests/e2e/installed on a virtual display of their own and a private session bus.
#   installed_window.sh BUILD_DIR IDENTIFIER TEST_BUILD
set -euo pipefail
build=$1 id=$2 test_build=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  exit 1
}
cp "$test_build" "$prefix/lib/morfanto/"

cd "$root/tests/e2e"
MORFANTO_INSTALL_PREFIX=$prefix MORFANTO_IDENTIFIER=$id MORFANTO_BIN_DIR=$prefix/lib/morfanto \
  NO_AT_BRIDGE=1 bash "$root/tests/support/with-xvfb.sh" dbus-run-session -- \
  node node_modules/vitest/vitest.mjs run --root installed
