# Sourced by the bench scripts: the repository's release build and bench-pair.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="$root/build/bin"

# Builds the given targets of the release build, configuring it first when there is none.
build_targets() {
  [ -f "$root/build/build.ninja" ] ||
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" --target "$@" >/dev/null
}

# Stops with a message when a program the bench runs is missing.
need() {
  local program
  for program; do
    command -v "$program" >/dev/null || { echo "missing: $program" >&2; exit 1; }
  done
}

# bench-pair with its arguments (see bench/README.md).
pair() { "$bin/bench-pair" "$@"; }
