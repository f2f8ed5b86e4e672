#!/usr/bin/env bash
# The whole frame check: every 50 ms of every scene and sub-scene of the
# generated sample data, in four processes side by side. Prints every frame
# whose picture turns one colour while the frames around it do not, writes
# those frames and their neighbours as PNGs into OUTDIR (default
# build/frame_check) and exits non-zero when there is one. About ten minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/frame_check}")"

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j4 --target make_sample_data frame_check demo_frames
build/tools/make_sample_data build/sample >/dev/null

rm -rf "$out"
mkdir -p "$out"
# Scene-table slots in groups of about equal work.
groups=("15,0,1,2" "11,5,6" "13,7,8" "9,10,12,16")
pids=()
for i in "${!groups[@]}"; do
  build/tools/frame_check --data build/sample --slots "${groups[$i]}" >"$out/part$i.txt" 2>/dev/null &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

cat "$out"/part*.txt | grep '^fault' | sort -t= -k2 -n || true
frames=$(cat "$out"/part*.txt | sed -n 's/^\([0-9]*\) frames checked.*/\1/p' | paste -sd+ | bc)
faults=$(cat "$out"/part*.txt | grep -c '^fault' || true)
echo "$frames frames checked, $faults one-colour frames"
if [ "$faults" -gt 0 ]; then
  times=$(cat "$out"/part*.txt | sed -n 's/^fault t=\([0-9]*\) .* beside t=\([0-9]*\) .*/\1 \2/p' | tr ' ' '\n' | sort -nu)
  # shellcheck disable=SC2086
  build/tools/demo_frames --data build/sample --out "$out" $times >/dev/null 2>&1
  echo "frames written to $out"
fi
exit $status
