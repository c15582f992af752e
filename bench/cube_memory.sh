#!/usr/bin/env bash
# Peak memory and time of reading a ".cube" file of the given megabytes, in two shapes, by
# morfanto-cube-read (Lut::load) under /usr/bin/time. Not a pair: one side, one figure each.
#  - one line: a valid 2-point table whose first data line carries the megabytes of extra "0"
#    tokens after its first entry (read as a table);
#  - extra lines: "LUT_3D_SIZE 2", its 8 entries, then the megabytes of "0 0 0" lines beyond the
#    table (refused as "File .cube non valido").
#   bench/cube_memory.sh [megabytes...]   (default 50)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need /usr/bin/time
build_targets morfanto-cube-read
[ $# -gt 0 ] || set -- 50

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cube="$work/tabella.cube"

# Reads the file and prints its figures; $1 names the shape, $2 what the reader must answer.
measure() {
  local shape=$1 answer=$2 kib seconds file_mib
  /usr/bin/time -f '%M %e' -o "$work/time" "$bin/morfanto-cube-read" "$cube" \
    >"$work/table.json" 2>&1 || true
  grep -q "$answer" "$work/table.json" || {
    echo "$shape: expected $answer, got $(head -c 200 "$work/table.json")" >&2
    exit 1
  }
  # A refused file adds "Command exited with non-zero status 1" before the figures.
  read -r kib seconds < <(tail -n 1 "$work/time")
  file_mib=$(($(stat -c %s "$cube") >> 20))
  awk -v shape="$shape" -v kib="$kib" -v file="$file_mib" -v s="$seconds" 'BEGIN {
    printf "%5d MiB, %-11s peak %6.1f MiB (%.2f x the file), %.2f s\n",
      file, shape ":", kib / 1024, kib / 1024 / file, s
  }'
}

for megabytes in "$@"; do
  {
    echo "LUT_3D_SIZE 2"
    # Single-character tokens: the most tokens a line of that length can hold.
    printf '0 0 0 '
    { yes 0 || true; } | head -c $((megabytes << 20)) | tr '\n' ' '
    echo
    for _ in 1 2 3 4 5 6 7; do echo "1 1 1"; done
  } >"$cube"
  measure "one line" '"size":2'

  {
    echo "LUT_3D_SIZE 2"
    for _ in 1 2 3 4 5 6 7 8; do echo "1 1 1"; done
    # The shortest data lines: the most entries the megabytes can hold.
    { yes "0 0 0" || true; } | head -c $((megabytes << 20))
  } >"$cube"
  measure "extra lines" 'File .cube non valido'
done
