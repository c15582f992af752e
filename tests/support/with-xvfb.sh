#!/usr/bin/env bash
# Runs a command on a virtual display of its own (1920x1200, 24 bits), then stops the server and
# exits with the command's code.
#   with-xvfb.sh COMMAND [ARG...]
# Xvfb chooses the display itself and writes its number once it accepts connections
# (-displayfd): a display is taken by binding its socket, which no other server can hold at the
# same time. xvfb-run -a instead guesses a number from the lock files in /tmp; when servers start
# beside it, its Xvfb loses the number to them, and after ten such losses it runs the command
# anyway, on a display that is not its own.
# The server never resets (-noreset): by default it resets whenever its last client leaves, and a
# client connecting meanwhile, as a test's next window does, is refused ("Cannot open display").
# Stopped by SIGTERM, SIGINT or SIGHUP (a test runner's timeout), the wrapper passes the signal to
# the command and everything it started, waits for them, and only then stops the server. When
# the command fails, the server's log follows its output.
set -euo pipefail

work=$(mktemp -d -t morfanto-xvfb.XXXXXX)
server=
stop() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT

# Only clients holding the cookie may connect. The server loads every cookie of its file,
# whatever display the entry names; clients look one up by display, added once it is known.
auth=$work/Xauthority
cookie=$(mcookie)
: >"$auth"
xauth -q -f "$auth" add :0 . "$cookie"

mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$auth" -screen 0 1920x1200x24 \
  3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
# End of file instead of a number: the server ended before it was ready.
if ! read -r display <"$work/display" || [[ ! $display =~ ^[0-9]+$ ]]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$display" . "$cookie"

# The command and every process below it, deepest first.
tree() {
  local child
  for child in $(pgrep -P "$1"); do tree "$child"; done
  echo "$1"
}

# Whether a process runs (a zombie, ended and not yet reaped, does not).
alive() {
  local state
  state=$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null) && [[ $state != Z ]]
}

command_pid=
pass_on() {
  local signal=$1 pids pid waited=0
  trap - TERM INT HUP
  if [[ -n $command_pid ]]; then
    # A wrapper such as dbus-run-session ends on the signal without passing it on: every process
    # of the tree gets it, not the command alone.
    pids=$(tree "$command_pid")
    kill -s "$signal" $pids 2>/dev/null || true
    for pid in $pids; do
      while alive "$pid" && ((waited < 100)); do
        sleep 0.1
        waited=$((waited + 1))
      done
    done
    # Whatever ignored the signal for ten seconds is ended.
    kill -s KILL $pids 2>/dev/null || true
    wait "$command_pid" 2>/dev/null || true
  fi
  case $signal in
    HUP) exit 129 ;;
    INT) exit 130 ;;
    *) exit 143 ;;
  esac
}
trap 'pass_on TERM' TERM
trap 'pass_on INT' INT
trap 'pass_on HUP' HUP

# In the background so that the traps run while it works; its standard input stays the wrapper's
# (a command put in the background otherwise reads /dev/null), when the wrapper has one.
if { true <&0; } 2>/dev/null; then
  DISPLAY=:$display XAUTHORITY=$auth "$@" 0<&0 &
else
  DISPLAY=:$display XAUTHORITY=$auth "$@" &
fi
command_pid=$!
status=0
wait "$command_pid" || status=$?
if ((status != 0)); then
  echo "with-xvfb: the command ended with status $status; the X server's log:" >&2
  cat "$work/server.log" >&2
fi
exit "$status"
