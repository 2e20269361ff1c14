#!/usr/bin/env bash
# Renders the drawings here to the 200 x 200 PNGs in ui/icons that the window
# embeds (the default cameras' pictures). Run after changing a drawing:
#   ui/glyphs/render.sh [BUILD_DIR]     (default build/test)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build/test}"
tool="$build/bin/talvor-render-glyph"
[ -x "$tool" ] || { echo "build talvor-render-glyph first: scripts/build.sh test talvor-render-glyph" >&2; exit 1; }
for svg in "$here"/*.svg; do
  name="$(basename "$svg" .svg)"
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$tool" "$svg" "$here/../icons/$name.png" 200
done
