#!/usr/bin/env bash
# Peak memory of reading a ".cube" file whose first data line is as long as the file: a valid
# 2-point table with the given megabytes of extra "0" tokens after its first entry, read by
# morfanto-cube-read (Lut::load) under /usr/bin/time. Not a pair: one side, one figure.
#   bench/cube_memory.sh [megabytes...]   (default 50)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need /usr/bin/time
build_targets morfanto-cube-read
[ $# -gt 0 ] || set -- 50

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cube="$work/una_riga.cube"

for megabytes in "$@"; do
  {
    echo "LUT_3D_SIZE 2"
    # Single-character tokens: the most tokens a line of that length can hold.
    printf '0 0 0 '
    { yes 0 || true; } | head -c $((megabytes << 20)) | tr '\n' ' '
    echo
    for _ in 1 2 3 4 5 6 7; do echo "1 1 1"; done
  } >"$cube"
  /usr/bin/time -f '%M %e' -o "$work/time" "$bin/morfanto-cube-read" "$cube" >"$work/table.json"
  grep -q '"size":2' "$work/table.json" || { echo "not read as a table" >&2; exit 1; }
  read -r kib seconds <"$work/time"
  file_mib=$(($(stat -c %s "$cube") >> 20))
  awk -v kib="$kib" -v file="$file_mib" -v s="$seconds" 'BEGIN {
    printf "%5d MiB on one line: peak %6.1f MiB (%.2f x the file), %.2f s\n",
      file, kib / 1024, kib / 1024 / file, s
  }'
done
