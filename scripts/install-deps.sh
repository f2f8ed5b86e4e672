#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need that is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libvorbis-dev libogg-dev libjpeg62-turbo-dev libpng-dev libfreetype-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0
  fonts-dejavu-core googletest libgtest-dev
  xvfb xauth xdotool x11-utils libx11-dev
  clang libclang-rt-dev
  libcli11-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo to get: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
echo "install-deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
