#!/usr/bin/env bash
# End to end: the windowed program on its own Xvfb display.
#   controls: it opens a window titled "tmvl_dms" with a 640x480 client area,
#             and ends with exit code 0 on a tap of Escape (down and up at once,
#             between two frames), when the window gets the close request and
#             on Alt+F4.
#   signals:  SIGTERM, SIGINT and SIGHUP end it as the close request does: the
#             loop ends and the program tears down and returns exit code 0 (a
#             death by the signal would show as 128 + its number).
#   show:     it plays the whole show and ends by itself, with exit code 0,
#             when the closing scene is 80 % through (304.3 s of music); the
#             disk audio driver's file then holds that much sound, as the
#             music clock is the sound's play position.
#   headless: with no display (and no video driver asked for) it does not play
#             to nobody: it ends at once with the window-creation error.
#
# Usage: e2e_window.sh controls|signals|show|headless DEMO_WINDOWED X_CLOSE_REQUEST SAMPLE_ROOT
# The program runs in a fresh folder holding a copy of SAMPLE_ROOT/data as
# make_sample_data writes it, which its start-up loads; the copy takes what the
# program writes beside it. Exit 77 (skipped) only when Xvfb is missing.
set -uo pipefail

scenario=$1
demo=$2
close_request=$3
sample_root=${4:-}
wait_window=90   # seconds for the window to appear (the start-up loads the data after it shows)
# Seconds for the program to end after the request: the start-up answers no
# message until it has loaded, which takes minutes in the sanitizer build on a
# busy machine.
wait_exit=240

if [ "$scenario" != headless ]; then
  for tool in Xvfb; do
    command -v "$tool" >/dev/null || { echo "e2e_window: SKIP: $tool is not installed"; exit 77; }
  done
  for tool in xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "e2e_window: FAIL: $tool is not installed (scripts/install-deps.sh)"; exit 1; }
  done
fi

work=$(mktemp -d /tmp/tmvl_e2e_XXXXXX)
xvfb_pid=
demo_pid=
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT

fail() {
  echo "e2e_window: FAIL: $*"
  [ -s "$work/demo.err" ] && { echo "--- the program's standard error:"; cat "$work/demo.err"; }
  exit 1
}

# The show's data.
if [ -z "$sample_root" ] || [ ! -d "$sample_root/data" ]; then
  fail "no sample data in '$sample_root' (make_sample_data OUTDIR writes OUTDIR/data): the start-up needs data/font.jpg.packed, data/font_alpha.jpg.packed, data/loader.jpg.packed and the shared media"
fi
mkdir -p "$work/show"
cp -r "$sample_root/data" "$work/show/data" || fail "could not copy $sample_root/data"

if [ "$scenario" = headless ]; then
  (cd "$work/show" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
    timeout 20 "$demo") 2>"$work/demo.err"
  rc=$?
  [ "$rc" -ne 124 ] || fail "without a display the program still ran after 20 s"
  [ "$rc" -ne 0 ] || fail "without a display the program ended with exit code 0"
  grep -qx 'Error: Window creation error.' "$work/demo.err" || fail "without a display: no window-creation error"
  echo "e2e_window: PASS (without a display: exit code $rc, the window-creation error)"
  exit 0
fi

# An X server of our own on a free display.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# In the sanitizer build: what system libraries keep is theirs, not a leak of ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/support/lsan_system_libraries.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

start_demo() {
  # A background job of a script starts with SIGINT ignored, which the
  # program would keep; a user's program gets it with its default action.
  (cd "$work/show" && exec env --default-signal=INT "$demo") 2>"$work/demo.err" &
  demo_pid=$!
  window=
  local deadline=$((SECONDS + wait_window))
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$demo_pid" 2>/dev/null || { wait "$demo_pid"; fail "the program ended with exit code $? before its window appeared"; }
    window=$(xdotool search --onlyvisible --name '^tmvl_dms$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.2
  done
  if [ -z "$window" ]; then
    # Say where the program stands, so a stall can be told from a missing window.
    echo "--- windows on the display:"; xwininfo -root -tree 2>&1 | head -n 40
    echo "--- the program's threads:"
    command -v gdb >/dev/null && timeout 30 gdb -p "$demo_pid" -batch -ex "thread apply all bt 8" 2>/dev/null | grep -E '^(Thread|#)' | head -n 60
    fail "no visible window titled tmvl_dms after ${wait_window} s"
  fi
  # The show runs for minutes: an end now would not be the request's doing.
  sleep 1
  kill -0 "$demo_pid" 2>/dev/null || { wait "$demo_pid"; fail "the program ended with exit code $? on its own"; }
}

# Waits for the program to end and checks its exit code; $1 says what ended it.
expect_exit_0() {
  local deadline=$((SECONDS + wait_exit))
  while kill -0 "$demo_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "$1: the program still runs after ${wait_exit} s"
    sleep 0.2
  done
  wait "$demo_pid"
  local rc=$?
  demo_pid=
  [ "$rc" -eq 0 ] || fail "$1: exit code $rc, expected 0"
  echo "e2e_window: $1: exit code 0"
}

if [ "$scenario" = show ]; then
  # The music starts after the loading, which follows the window's appearance;
  # the show ends 304282 ms into the music. The disk driver writes 44100 Hz
  # stereo 16-bit: 176.4 bytes per ms.
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
  start_demo
  shown_at=$SECONDS
  wait_exit=$((304 + wait_window))
  expect_exit_0 "end of the show"
  played=$((SECONDS - shown_at))
  [ "$played" -ge 300 ] || fail "the show ended after ${played} s, before the closing scene's end at 304.3 s"
  sound_ms=$(( $(stat -c %s "$work/audio.raw" 2>/dev/null || echo 0) * 10 / 1764 ))
  # What was heard at the last frame, plus the buffers written while the program ended.
  [ "$sound_ms" -ge 304000 ] && [ "$sound_ms" -le 306000 ] ||
    fail "the show ended with ${sound_ms} ms of sound written, not at the sound's 304282 ms"
  echo "e2e_window: PASS (the show ended by itself after ${played} s, with ${sound_ms} ms of sound written)"
  exit 0
fi
# The right button records the camera into default.camera on its release, not
# on its press. The window shows before the loading ends, and a click taken
# while it loads may be lost, so a click is repeated until one is recorded:
# that shows that the loop runs.
recorded="$work/show/default.camera"
wait_recorded() {
  local deadline=$((SECONDS + ${1:-$wait_window}))
  while [ ! -s "$recorded" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}
wait_loop_runs() {
  rm -f "$recorded"
  xdotool mousemove --sync --window "$window" 320 240
  sleep 0.5
  local clicks_until=$((SECONDS + wait_window))
  until { xdotool click 3; wait_recorded 3; }; do
    [ $SECONDS -lt $clicks_until ] || fail "a right-button click recorded no camera"
  done
  rm -f "$recorded"
}

if [ "$scenario" = signals ]; then
  for sig in TERM INT HUP; do
    start_demo
    wait_loop_runs
    kill -s "$sig" "$demo_pid"
    expect_exit_0 "SIG$sig"
    ! grep -qi "shutdown error" "$work/demo.err" || fail "SIG$sig: the teardown failed"
  done
  echo "e2e_window: PASS"
  exit 0
fi
[ "$scenario" = controls ] || fail "unknown scenario $scenario"

# 1. The window, then a tap of Escape.
start_demo
geometry=$(xwininfo -id "$window")
width=$(sed -n 's/^ *Width: //p' <<<"$geometry")
height=$(sed -n 's/^ *Height: //p' <<<"$geometry")
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "client area ${width}x${height}, expected 640x480"
echo "e2e_window: window $window titled tmvl_dms, client area 640x480"
wait_loop_runs
xdotool mousedown 3
sleep 1
[ ! -e "$recorded" ] || fail "the right button's press recorded the camera"
xdotool mouseup 3
wait_recorded || fail "the right button's release recorded no camera"
echo "e2e_window: the right button's release records the camera"

# Both of the tap's events reach the program before its next frame turn.
xdotool windowfocus --sync "$window" key --delay 0 Escape
expect_exit_0 "Escape tap"

# 2. The close request a window manager's close box sends.
start_demo
"$close_request" "$window" || fail "could not send the close request"
expect_exit_0 "close request"

# 3. Alt+F4.
start_demo
xdotool windowfocus --sync "$window" keydown alt key F4 keyup alt
expect_exit_0 "Alt+F4"

echo "e2e_window: PASS"
