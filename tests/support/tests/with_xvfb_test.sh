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

# The server keeps its state when its last client leaves: a reset would drop the root window's
# properties, and refuse the clients that connect while it runs.
bash "$wrapper" bash -c '
  xprop -root -f MORFANTO_MARK 8s -set MORFANTO_MARK kept || exit 90
  sleep 0.5
  xprop -root MORFANTO_MARK' >"$work/mark" 2>&1 || fail "the display's clients: $(cat "$work/mark")"
grep -q '"kept"' "$work/mark" || fail "the server reset when its last client left: $(cat "$work/mark")"

# Stopped by a signal, the wrapper passes it on to the command and to what the command started
# (here a shell that ends on it without passing it on, as dbus-run-session does), waits for them
# while the display still serves them, then stops the server and reports the signal. Job control
# gives each wrapper its own process group, where SIGINT is not ignored.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}
set -m
for signal in TERM INT HUP; do
  rm -f "$work/ready" "$work/caught"
  # node, unlike a shell, can catch a signal that its starter ignores, as a background job
  # started by a script ignores SIGINT.
  bash "$wrapper" bash -c '
    node -e "
      const { spawnSync } = require(\"child_process\"), fs = require(\"fs\");
      process.on(process.argv[2], () => {
        if (spawnSync(\"xdpyinfo\").status === 0) fs.writeFileSync(process.argv[1] + \"/caught\", \"\");
        process.exit(0);
      });
      fs.writeFileSync(process.argv[1] + \"/ready\", \"\");
      setInterval(() => {}, 1000);" "$1" "SIG$2" &
    sleep 300 &
    wait' _ "$work" "$signal" &
  started=$!
  until [[ -e $work/ready ]]; do sleep 0.1; done
  tree=$(descendants "$started" | tr '\n' ' ')
  [[ $(wc -w <<<"$tree") -ge 4 ]] || fail "$signal: the command's processes did not start: $tree"
  kill -s "$signal" "$started"
  status=0
  wait "$started" || status=$?
  expected=$((128 + $(kill -l "$signal")))
  [[ $status == "$expected" ]] || fail "$signal: exit code $status instead of $expected"
  [[ -e $work/caught ]] || fail "$signal: the command's child did not get the signal while its display served it"
  for pid in $tree; do
    state=$(cut -d ' ' -f 3 "/proc/$pid/stat" 2>/dev/null) || continue
    [[ $state == Z ]] || fail "$signal: process $pid ($(tr '\0' ' ' </proc/"$pid"/cmdline)) still runs"
  done
done
set +m
