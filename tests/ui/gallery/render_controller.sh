#!/usr/bin/env bash
# Renders the Controller page's command list to PNGs for people to look at:
#   tests/ui/gallery/render_controller.sh [OUT_DIR]     (default build/gallery)
# The rows come from talvor-command-rows, as the shell builds them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
OUT="${1:-$ROOT/build/gallery}"
GALLERY="$ROOT/tests/ui/gallery/ControllerPageGallery.qml"
mkdir -p "$OUT"
CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}" \
  "$ROOT/scripts/build.sh" test talvor-snapshot talvor-command-rows >/dev/null
BIN="$ROOT/build/test/bin"
export ASAN_OPTIONS=detect_leaks=0
STATUS="command sim/operation/pause_toggle not found in the sim; X-Plane answered 404 to the activation request, so the button did nothing this time"

render() {
  local name="$1" rows="$2"; shift 2
  "$BIN/talvor-command-rows" $rows >"$OUT/$name.json"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 2400x3600x24" \
    "$BIN/talvor-snapshot" --file "$GALLERY" --state "$OUT/$name.json" --out "$OUT/$name.png" "$@"
}

# Every command, unassigned.
render controller-all-rows "" --size 760x3320
# The three looks, the clear-all link and a status line, at the list's end.
render controller-mixed "--map tracker.recenter=3 --map sim.togglePause=12 --map camera.save.temp=9
  --map tracker.glance.toggle=27 --learning tracker.rebase" --size 760x1300 \
  --set "controller_status_text=$STATUS" --wheel 380,500,-30000 --wait 8000
# "Assigned" with nothing assigned.
render controller-assigned-empty "--filter 1" --size 760x760
# The search field with the focus.
render controller-search-focused "" --size 760x760 --click 300,556
