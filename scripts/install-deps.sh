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
# Another apt-get or an unattended upgrade may hold the package lock: wait for
# it, up to five minutes and saying so, instead of failing.
apt_get() {
  local deadline=$((SECONDS + 300)) said=0 rc err holder
  err=$(mktemp)
  while :; do
    rc=0
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$err" || rc=$?
    if [ $rc -ne 0 ] && [ $SECONDS -lt $deadline ] &&
       grep -qE "Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock" "$err"; then
      if [ $said -eq 0 ]; then
        holder=$(grep -m1 -oE 'held by process [0-9]+( \([^)]*\))?' "$err" || echo "held by another process")
        echo "install-deps: the package lock is $holder; waiting for it (up to five minutes)"
        said=1
      fi
      sleep 5
      continue
    fi
    cat "$err" >&2
    rm -f "$err"
    return $rc
  done
}

echo "install-deps: installing ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
