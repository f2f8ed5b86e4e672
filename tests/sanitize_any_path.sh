#!/usr/bin/env bash
# A GL program of the sanitizer build runs and ends cleanly, its leak check
# included, wherever it stands and on any number of cores: one GL test of
# PROGRAM started under paths of 10 to 100 characters (its argv[0], as a
# caller in a longer or shorter folder gives it), with the software GL's
# threads of two cores and of eight (it starts one per core), with the video
# driver named in the environment (as ctest does) or left to the program, in
# the folder it is started from. What the program allocates before the GL's
# thread-local blocks shifts with each of them.
#
#   sanitize_any_path.sh PROGRAM GTEST_FILTER
set -uo pipefail

[ $# -eq 2 ] || { echo "usage: sanitize_any_path.sh PROGRAM GTEST_FILTER" >&2; exit 2; }
program=$(realpath "$1")
filter=$2
[ -x "$program" ] || { echo "sanitize_any_path: no program $program" >&2; exit 2; }

# Lengths up to 15, 16 to 31 and from 32 on put the copies of the path in
# different chunk sizes; llvmpipe sets up differently from five threads on.
path_lengths="10 20 40 70 100"
gl_threads="2 8"
video_driver_named_by="environment program"

out=$(mktemp /tmp/tmvl_paths_XXXXXX)
trap 'rm -f "$out"' EXIT

failed=0
for length in $path_lengths; do
  path=$(printf "/%0$((length - 1))d" 0 | tr 0 p)
  for threads in $gl_threads; do
    for video in $video_driver_named_by; do
      rc=0
      (
        export LP_NUM_THREADS=$threads
        if [ "$video" = program ]; then unset SDL_VIDEODRIVER; else export SDL_VIDEODRIVER=offscreen; fi
        exec -a "$path" "$program" --gtest_filter="$filter"
      ) >"$out" 2>&1 </dev/null || rc=$?
      if [ $rc -ne 0 ] || ! grep -q '^\[  PASSED  \] 1 test' "$out"; then
        echo "FAIL: a path of $length characters, $threads GL threads, the video driver named by the $video:" \
          "exit $rc; $(grep -m2 -E 'Sanitizer|Tracer|FAILED' "$out" | tr '\n' ' ')"
        failed=$((failed + 1))
      fi
    done
  done
done
runs=$(($(wc -w <<<"$path_lengths") * $(wc -w <<<"$gl_threads") * $(wc -w <<<"$video_driver_named_by")))
echo "sanitize_any_path: $((runs - failed)) of $runs runs passed"
[ $failed -eq 0 ]
