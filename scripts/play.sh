#!/usr/bin/env bash
# Builds the show, generates the sample data and plays it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DTMVL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display to open the window on (DISPLAY is not set); run this from a desktop session." >&2
  exit 1
fi

mkdir -p build/show
if [ -x build/tools/make_sample_data ]; then
  build/tools/make_sample_data build/show
fi
cd build/show
exec ../apps/demo_windowed
