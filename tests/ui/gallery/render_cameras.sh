#!/usr/bin/env bash
# Renders the Camera page, the "Choose a Camera" sheet and the home screen of a
# camera that gives no picture to PNGs for people to look at:
#   tests/ui/gallery/render_cameras.sh [OUT_DIR]   (default build/gallery)
# The thumbnails are the face photo: as it is, and as a 4:3 camera's 144 × 108.
# "-linux" pictures show the Linux build, which has no camera privacy page.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
OUT="${1:-$ROOT/build/gallery}"
FACE=/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg
mkdir -p "$OUT"
CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}" "$ROOT/scripts/build.sh" test talvor-snapshot >/dev/null
SNAPSHOT="$ROOT/build/test/bin/talvor-snapshot"

snapshot() {
  QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 2400x1600x24" "$SNAPSHOT" "$@"
}
window() {
  local name="$1"; shift
  snapshot --component AppWindow --out "$OUT/$name.png" "$@"
}

snapshot --file "$ROOT/tests/ui/gallery/FaceThumbnail.qml" --size 144x108 --prop "source=file://$FACE" \
  --out "$OUT/face-144x108.png"
SMALL="$OUT/face-144x108.png"

window camera-page-none --size 1180x820 --set settings_open=true --set settings_page=2 \
  --set platform_windows=true
window camera-page-three --size 1180x820 --set settings_open=true --set settings_page=2 \
  --set platform_windows=true --set 'camera_names=["Desk Cam","Laptop Camera","USB Camera"]' \
  --set "camera_thumbnails=[\"$FACE\",\"$SMALL\"]" --set 'camera_name=Laptop Camera' --set camera_resolution=1
window camera-page-three-linux --size 1180x820 --set settings_open=true --set settings_page=2 \
  --set platform_windows=true --set platform_linux=true \
  --set 'camera_names=["Desk Cam","Laptop Camera","USB Camera"]' \
  --set "camera_thumbnails=[\"$FACE\",\"$SMALL\"]" --set 'camera_name=Laptop Camera' --set camera_resolution=1
for platform in windows linux; do
  linux=false; suffix=""
  if [ "$platform" = linux ]; then linux=true; suffix="-linux"; fi
  window "home-no-picture$suffix" --size 1180x820 --clock 0 --set sim_connected=true \
    --set tracking_running=true --set camera_waiting=true --set camera_fps=0 \
    --set 'camera_status_text=camera: Desk Cam' --set 'camera_name=Desk Cam' \
    --set platform_windows=true --set platform_linux=$linux
done
window camera-picker-found --size 1180x820 --set camera_picker_visible=true \
  --set 'camera_names=["Desk Cam","Laptop Camera"]' --set "camera_thumbnails=[\"$FACE\",\"$SMALL\"]"
window camera-picker-missing --size 1180x820 --set camera_picker_visible=true \
  --set 'camera_names=["Laptop Camera","USB Camera"]' --set 'missing_camera_name=Rear <i>Cam</i> & Co' \
  --set "camera_thumbnails=[\"\",\"$SMALL\"]"
window camera-picker-eight --size 600x580 --set camera_picker_visible=true \
  --set 'camera_names=["Camera 1","Camera 2","Camera 3","Camera 4","Camera 5","Camera 6","Camera 7","Camera 8"]' \
  --set "camera_thumbnails=[\"$FACE\",\"\",\"$SMALL\"]"
