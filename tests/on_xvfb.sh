#!/usr/bin/env bash
# Runs a test program on an Xvfb display of its own through SDL's X11 driver,
# where the GL is the desktop's GLX rather than the offscreen driver's EGL.
# Usage: on_xvfb.sh PROGRAM [ARGS...]; exit 77 (skipped) when Xvfb is missing.
set -uo pipefail
command -v Xvfb >/dev/null || { echo "on_xvfb: SKIP: Xvfb is not installed"; exit 77; }

work=$(mktemp -d /tmp/tmvl_xvfb_XXXXXX)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "on_xvfb: FAIL: Xvfb did not start"; exit 1; }

DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11 "$@"
