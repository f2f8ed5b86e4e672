#!/usr/bin/env bash
# Builds the show, generates the sample data and plays it in a window. It
# builds in build-play/, a folder of its own, so that it and scripts/test.sh
# run in either order.
set -euo pipefail
cd "$(dirname "$0")/.."

# Before anything is installed or built: the window needs a display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display to open the window on (DISPLAY is not set); run this from a desktop session." >&2
  exit 1
fi
if [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
  echo "play: the display $DISPLAY cannot be reached; run this from a desktop session." >&2
  exit 1
fi

bash scripts/install-deps.sh
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTMVL_TESTS=OFF -DTMVL_SANITIZE=OFF -DTMVL_FUZZ=OFF >/dev/null
cmake --build build-play --target demo_windowed make_sample_data -j"$(nproc)"

mkdir -p build-play/show
build-play/tools/make_sample_data build-play/show
cd build-play/show
exec ../apps/demo_windowed
