#!/usr/bin/env bash
# Times the LUT tool's grid sampling and ".cube" writing in node, against a loop that writes only
# the identity into the same typed array, and prints the means and ratios (see bench/README.md).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here/ui"
exec node node_modules/vitest/vitest.mjs bench --run --root "$here" --dir "$here/bench/lut_grid" \
  --environment node
