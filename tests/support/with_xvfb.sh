#!/usr/bin/env bash
# Runs a command on an Xvfb server of its own. The server picks a free display
# and writes its number once it accepts connections, so runs started side by
# side never race for a number. The real pointer waits in the far corner of a
# large screen, outside every test window: were it inside one, the crossing
# events a resize brings would undo the hover that a test simulates.
set -euo pipefail
dir=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 4096x4096x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
pid=$!
display=
read -r -t 120 display <"$dir/display" || true
if [[ ! $display =~ ^[0-9]+$ ]]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=":$display" xdotool mousemove 4095 4095
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
