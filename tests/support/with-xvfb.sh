#!/usr/bin/env bash
# Runs a command on a virtual display of its own (1920x1200, 24 bits), then stops the server and
# exits with the command's code.
#   with-xvfb.sh COMMAND [ARG...]
# Xvfb chooses the display itself and writes its number once it accepts connections
# (-displayfd): a display is taken by binding its socket, which no other server can hold at the
# same time. xvfb-run -a instead guesses a number from the lock files in /tmp; when servers start
# beside it, its Xvfb loses the number to them, and after ten such losses it runs the command
# anyway, on a display that is not its own.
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
Xvfb -displayfd 3 -nolisten tcp -auth "$auth" -screen 0 1920x1200x24 \
  3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
# End of file instead of a number: the server ended before it was ready.
if ! read -r display <"$work/display" || [[ ! $display =~ ^[0-9]+$ ]]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$display" . "$cookie"

status=0
DISPLAY=:$display XAUTHORITY=$auth "$@" || status=$?
exit "$status"
