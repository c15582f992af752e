#!/usr/bin/env bash
# with-xvfb.sh: the command runs on a display of its own with the tests' screen, the wrapper
# exits with the command's code and stops the server after it; wrappers started together each
# get a display of their own.
set -euo pipefail
wrapper=$(cd "$(dirname "$0")/.." && pwd)/with-xvfb.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

status=0
bash "$wrapper" bash -c '
  xdpyinfo >"$1/info" || exit 90
  echo "$(pgrep -P "$PPID" -x Xvfb) $XAUTHORITY" >"$1/seen"
  exit 7' _ "$work" || status=$?
[[ $status == 7 ]] || fail "exit code $status instead of the command's 7"
grep -Eq "dimensions: +1920x1200 pixels" "$work/info" || fail "screen: $(grep dimensions "$work/info")"
grep -Eq "depth of root window: +24 planes" "$work/info" || fail "depth: $(grep depth "$work/info")"
read -r server auth <"$work/seen"
[[ -n $server ]] || fail "no Xvfb beside the command"
! kill -0 "$server" 2>/dev/null || fail "Xvfb $server still runs after the command"
[[ ! -e $auth ]] || fail "$auth left behind"

# Each command opens its display with its own cookie (another server would refuse it), then holds
# it until every display is open, so that all the servers run at once; one wrapper that ends
# early lets the others go.
count=16
mkdir "$work/open"
for i in $(seq "$count"); do
  bash "$wrapper" bash -c '
    xdpyinfo >/dev/null || exit 90
    echo "$DISPLAY" >"$1/open/$2"
    until [[ $(ls "$1/open" | wc -l) -ge $3 || -e $1/released ]]; do sleep 0.1; done' \
    _ "$work" "$i" "$count" &
done
failed=0
for i in $(seq "$count"); do
  wait -n || failed=$((failed + 1))
  touch "$work/released"
done
((failed == 0)) || fail "$failed of $count wrappers started together failed"
displays=$(cat "$work"/open/* | sort -u | wc -l)
((displays == count)) || fail "$count wrappers shared $displays displays"
