#!/usr/bin/env bash
# Renders the shared-controls gallery to PNGs for people to look at:
#   tests/ui/gallery/render.sh [OUT_DIR]     (default build/gallery)
# It builds talvor-snapshot in the test tree and renders under xvfb-run with
# the X11 backend, which draws the tints and shadows. Each hovered render puts
# the pointer over one control (positions as laid out in ControlsGallery.qml).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
OUT="${1:-$ROOT/build/gallery}"
GALLERY="$ROOT/tests/ui/gallery/ControlsGallery.qml"
mkdir -p "$OUT"
CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}" "$ROOT/scripts/build.sh" test talvor-snapshot >/dev/null
SNAPSHOT="$ROOT/build/test/bin/talvor-snapshot"

render() {
  local name="$1"; shift
  QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 2400x1600x24" \
    "$SNAPSHOT" --file "$GALLERY" --out "$OUT/$name.png" "$@"
}

render controls
render controls-hover-button --pointer 80,60
render controls-hover-tab --pointer 640,230
render controls-hover-dimmed-entry --pointer 600,356
render controls-notice --prop notice=true
# Twice the size, to see the shadows' and icons' edges.
QT_SCALE_FACTOR=2 render controls-2x
