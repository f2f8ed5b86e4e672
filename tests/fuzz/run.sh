#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan+UBSan), makes their seed
# corpora from the sample data, replays the regression corpus, then fuzzes each
# target for SECONDS, at most TMVL_FUZZ_JOBS (default 4) at a time.
#
#   bash tests/fuzz/run.sh SECONDS [TARGET...]     e.g. run.sh 600 jpeg packed
#
# Everything goes under build-fuzz/ (TMVL_FUZZ_BUILD): corpora grow in
# fuzz/corpus/TARGET from run to run, findings land in fuzz/findings/TARGET,
# the fuzzers' output in fuzz/logs/TARGET.log. Exit 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir="$PWD"

usage() { echo "usage: tests/fuzz/run.sh SECONDS [TARGET...]" >&2; exit 2; }
[ $# -ge 1 ] && [[ "$1" =~ ^[0-9]+$ ]] || usage
seconds="$1"
shift

# target  seeds taken from the sample data  longest input
targets_table="
packed        *.packed        16384
geox          *.geox          65536
geox_text     *.textgeox      16384
mesh_list     geox.list       4096
camera        *.camera,*.path 8192
ini           *.ini           8192
bmp           *.bmp           70000
jpeg          *.jpg           40000
texture_list  *.ini           8192
"
all_targets=$(awk 'NF {print $1}' <<<"$targets_table")
targets="${*:-$all_targets}"
for t in $targets; do
  grep -qx "$t" <<<"$all_targets" || { echo "run.sh: no fuzz target '$t' (targets: $(echo $all_targets))" >&2; exit 2; }
done

build="${TMVL_FUZZ_BUILD:-build-fuzz}"
jobs="${TMVL_FUZZ_JOBS:-4}"
[ "$jobs" -gt "$(nproc)" ] && jobs="$(nproc)"
work="$build/fuzz"

# took SINCE: minutes and seconds from SINCE (a $SECONDS value) to now.
took() { printf '%d:%02d' $(((SECONDS - $1) / 60)) $(((SECONDS - $1) % 60)); }

# Build: the targets and the sample-data generator, nothing else; its output
# goes to a log, its progress to the terminal in steps of a tenth.
step=$SECONDS
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTMVL_FUZZ=ON >/dev/null
fi
echo "run.sh: building the fuzz targets in $build (log: $build/fuzz_build.log)"
cmake --build "$build" --target fuzz_all make_sample_data -j"$(nproc)" 2>&1 | tee "$build/fuzz_build.log" |
  awk '/^\[ *[0-9]+%\]/ { p = substr($0, 2, index($0, "%") - 2) + 0
                           if (p >= next_p) { printf "run.sh: fuzz build %d%%\n", p; fflush(); next_p = p - p % 10 + 10 } }' ||
  { tail -30 "$build/fuzz_build.log"; echo "run.sh: the fuzz build failed" >&2; exit 1; }
echo "run.sh: fuzz build took $(took $step)"

# Seeds: the generator's files of each target's kinds, as they are.
step=$SECONDS
if [ ! -d "$build/sample/data" ] || [ "$build/tools/make_sample_data" -nt "$build/sample/data" ]; then
  "$build/tools/make_sample_data" "$build/sample" >/dev/null
  touch "$build/sample/data"
fi
while read -r t patterns max_len; do
  [ -n "$t" ] || continue
  rm -rf "$work/seeds/$t"
  mkdir -p "$work/seeds/$t" "$work/corpus/$t" "$work/findings/$t" "$work/logs"
  IFS=, read -ra globs <<<"$patterns"
  for g in "${globs[@]}"; do
    find "$build/sample/data" -type f -name "$g" -size -"$((max_len + 1))"c -print0 |
      while IFS= read -r -d '' f; do cp "$f" "$work/seeds/$t/$(echo "${f#"$build"/sample/data/}" | tr / _)"; done
  done
done <<<"$targets_table"
echo "run.sh: seeds made in $(took $step)"

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export LSAN_OPTIONS="suppressions=$source_dir/tests/fuzz/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen

max_len_of() { awk -v t="$1" '$1 == t {print $3}' <<<"$targets_table"; }

# Replay: every input that once failed must now pass.
step=$SECONDS
failed=()
for t in $targets; do
  regressions=("$source_dir/tests/fuzz/regressions/$t"/*)
  [ -e "${regressions[0]}" ] || continue
  if ! "$build/tests/fuzz/fuzz_$t" -rss_limit_mb=2048 -malloc_limit_mb=256 -timeout=30 -report_slow_units=30 \
       "${regressions[@]}" </dev/null >"$work/logs/$t.replay.log" 2>&1; then
    echo "run.sh: $t fails its regression corpus (see $work/logs/$t.replay.log):"
    grep -m3 -E "ERROR|fuzz fault|runtime error|Test unit written" "$work/logs/$t.replay.log" | sed 's/^/  /' || true
    failed+=("$t")
  fi
done
echo "run.sh: regression corpus replayed in $(took $step)"

# Fuzz: one libFuzzer process per target. A run-away allocation (one block
# above 256 MB; the largest image the loaders take is 64 MB) and an input that
# takes over 30 s (a hang: the slowest real input takes well under a second)
# count as findings.
fuzz_one() {
  local t="$1" dict="$source_dir/tests/fuzz/$1.dict"
  local extra=()
  [ -f "$dict" ] && extra+=("-dict=$dict")
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len_of "$t")" -timeout=30 -report_slow_units=30 \
    -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 "${extra[@]}" \
    -artifact_prefix="$work/findings/$t/" "$work/corpus/$t" "$work/seeds/$t" \
    </dev/null >"$work/logs/$t.log" 2>&1
}
export -f fuzz_one max_len_of
export build work seconds source_dir targets_table
if [ "$seconds" -gt 0 ]; then
  step=$SECONDS
  echo "run.sh: fuzzing $(wc -w <<<"$targets") targets for $seconds s each, $jobs at a time"
  printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'fuzz_one {} || true; echo "run.sh: {} fuzzed"'
  echo "run.sh: fuzzing took $(took $step)"
fi

# Report: executions reached and what was found, per target.
for t in $targets; do
  log="$work/logs/$t.log"
  [ "$seconds" -gt 0 ] || break
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
  corpus=$(find "$work/corpus/$t" -type f | wc -l)
  found=$(grep -m1 -E "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|fuzz fault|runtime error|SUMMARY" "$log" || true)
  if [ -n "$found" ] || [ -z "$runs" ]; then
    echo "  $t: ${runs:-?} executions, FOUND: ${found:-no final stats, see $log}"
    grep -m1 "Test unit written" "$log" | sed 's/^/    /' || true
    [[ " ${failed[*]} " == *" $t "* ]] || failed+=("$t")
  else
    echo "  $t: $runs executions, corpus $corpus inputs, nothing found"
  fi
done

total=$(wc -w <<<"$targets")
echo "fuzz: $((total - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
