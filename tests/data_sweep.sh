#!/usr/bin/env bash
# The damaged-data sweep: every file of the sample data set, in turn removed,
# cut to zero bytes and cut to half, under the frame renderer, which runs the
# show's whole start-up and then a frame of every scene and sub-scene. Each
# case must end as the table below says: a non-zero exit with a message naming
# that file, or, where the show may do without the file, a show that plays on.
# Never a sanitizer report, a crash or a hang.
#
#   data_sweep.sh [--sample] DEMO_FRAMES SAMPLE_ROOT [FILE...]
#
# SAMPLE_ROOT holds data/ as make_sample_data writes it. FILEs (paths below
# SAMPLE_ROOT, e.g. data/yard/geox.list) limit the sweep to them; --sample
# takes one file per rule of the table, chosen by SWEEP_SEED (printed, random
# by default). Cases run SWEEP_JOBS (default 4) at a time.
set -euo pipefail

sample=0
if [ "${1:-}" = "--sample" ]; then sample=1; shift; fi
[ $# -ge 2 ] || { echo "usage: data_sweep.sh [--sample] DEMO_FRAMES SAMPLE_ROOT [FILE...]" >&2; exit 2; }
demo_frames="$(realpath "$1")"
root="$(realpath "$2")"
shift 2
[ -x "$demo_frames" ] && [ -d "$root/data" ] || { echo "data_sweep: no $demo_frames or no $root/data" >&2; exit 2; }

# What the show does without each file, the first matching rule deciding.
# Outcomes:  named  the start-up stops with a non-zero exit and a message naming the file
#            plain  the same, naming the image the list asks for: the file without .packed/.cashed.bmp
#            plays  every frame is drawn and the program ends with exit code 0
#            plays|named   either of the two
#            plays|folder  plays, or stops naming a file of the same folder
# pattern                         removed  zero          half          why
rules='
data/soundtrack.ogg              plays    plays         plays         the stream open is not checked: without a readable soundtrack the show plays silently
data/*textures.ini               plays    plays         plays|folder  a missing list has no sections and the scenes draw untextured, an empty one neither; a cut list is a shorter list, whose last entry may name an image by a cut name, which then stops the start-up naming that image
data/font.jpg.packed             named    named         named         the start-up loads the font by this name, before any list
data/font_alpha.jpg.packed       named    named         named         the start-up loads the font by this name, before any list
data/loader.jpg.packed           named    named         named         the start-up loads the loader picture by this name, before any list
data/*.packed                    plain    named         named         a prepared form is read only where it exists; without it the list opens the plain image, which the sample set does not have
data/*.cashed.bmp                plain    named         named         a prepared form is read only where it exists; without it the list opens the plain image, which the sample set does not have
data/*.jpg                       named    named         named         the plain image is opened without a test; a JPEG whose data ends early is corrupt
data/*geox.list                  named    plays|named   plays|named   an empty list is an empty set, which a scene drawing the set whole draws as nothing and a scene drawing a mesh of it by position refuses at load, naming the list; a cut list is shorter or ends in a cut entry, a missing mesh named with its list
data/*.geox                      named    named         named         a mesh file shorter than its counts is corrupt
data/*.textgeox                  named    named         named         a text mesh that ends before its counts is corrupt
data/*.camera                    named    plays         plays         a path holds as many cameras as the file holds whole 40-byte records; an empty path samples as its first slot
data/*.path                      named    plays         plays         a path holds as many cameras as the file holds whole 40-byte records; an empty path samples as its first slot
'

# A frame of every top-level scene and of each sub-scene of the four
# containers, and the closing scene's last frame, which ends the show.
times="9000 27000 45000 72000 99000
  109238 110370 111502 112634 127350 128482 129614 130746 145179 145745 146311 146877
  172000 190000 199798 200930 202062 203194 244000 270000 298000 305000"
frame_count=$(wc -w <<<"$times")

rule_of() {
  local file="$1" pattern rest
  while read -r pattern rest; do
    [ -n "$pattern" ] || continue
    # shellcheck disable=SC2053
    if [[ "$file" == $pattern ]]; then echo "$pattern $rest"; return 0; fi
  done <<<"$rules"
  return 1
}

# The generator's marker is no file of the show's.
mapfile -t all_files < <(cd "$root" && find data -type f ! -name .make_sample_data | sort)
files=()
if [ $# -gt 0 ]; then
  files=("$@")
elif [ $sample -eq 1 ]; then
  seed="${SWEEP_SEED:-$RANDOM}"
  echo "data_sweep: sample of one file per rule, SWEEP_SEED=$seed"
  RANDOM=$seed
  while read -r pattern _; do
    [ -n "$pattern" ] || continue
    matching=()
    for f in "${all_files[@]}"; do
      r=$(rule_of "$f") || true
      [ "${r%% *}" = "$pattern" ] && matching+=("$f")
    done
    [ ${#matching[@]} -gt 0 ] && files+=("${matching[RANDOM % ${#matching[@]}]}")
  done <<<"$rules"
else
  files=("${all_files[@]}")
fi
for f in "${files[@]}"; do
  [ -f "$root/$f" ] || { echo "data_sweep: no file $f in $root" >&2; exit 2; }
  rule_of "$f" >/dev/null || { echo "data_sweep: no rule for $f: decide what the show does without it" >&2; exit 2; }
done

work="$(mktemp -d /tmp/data_sweep_XXXXXX)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86:print_stacktrace=1"
export SDL_VIDEODRIVER=offscreen
export demo_frames root work times frame_count rules
export -f rule_of

# One case: FILE MODE. Prints "ok ..." or "FAIL ..." with the reason.
run_case() {
  local file="$1" mode="$2" rule expected case_dir out err code named started=$SECONDS
  rule=$(rule_of "$file")
  case "$mode" in
    removed) expected=$(awk '{print $2}' <<<"$rule") ;;
    zero) expected=$(awk '{print $3}' <<<"$rule") ;;
    half) expected=$(awk '{print $4}' <<<"$rule") ;;
  esac
  case_dir="$work/$(tr / _ <<<"$file").$mode"
  mkdir -p "$case_dir"
  # Hard links share the untouched files; the damaged one is a new file.
  cp -al "$root/data" "$case_dir/data"
  rm "$case_dir/$file"
  case "$mode" in
    zero) : >"$case_dir/$file" ;;
    half) head -c "$(($(stat -c %s "$root/$file") / 2))" "$root/$file" >"$case_dir/$file" ;;
  esac
  out="$case_dir/stdout"
  err="$case_dir/stderr"
  code=0
  # shellcheck disable=SC2086
  timeout 600 "$demo_frames" --data "$case_dir" --out "$case_dir/frames" $times >"$out" 2>"$err" </dev/null || code=$?
  rm -rf "$case_dir/frames" "$case_dir/data"

  local verdict="" seen
  seen=$(tr 'A-Z\\' 'a-z/' <"$err")
  if [ $code -eq 124 ]; then
    verdict="hang (no end within 600 s)"
  elif grep -qE "Sanitizer|runtime error:" "$err" || [ $code -eq 86 ]; then
    verdict="sanitizer report: $(grep -m1 -E "Sanitizer|runtime error:" "$err")"
  elif [ $code -ge 128 ]; then
    verdict="crash (exit $code)"
  fi
  if [ -z "$verdict" ]; then
    local plays=0 stops_named=0
    [ $code -eq 0 ] && [ "$(grep -c '^t=' "$out")" -eq "$frame_count" ] && plays=1
    named="$file"
    [ "$expected" = plain ] && named=$(sed -E 's/(\.cashed\.bmp|\.packed)+$//' <<<"$file")
    [ "$expected" = "plays|folder" ] && named="$(dirname "$file")/"
    [ $code -ne 0 ] && grep -qF "$named" <<<"$seen" && stops_named=1
    case "$expected" in
      plays) [ $plays -eq 1 ] || verdict="expected the show to play on" ;;
      named | plain) [ $stops_named -eq 1 ] || verdict="expected a non-zero exit naming $named" ;;
      plays\|*) [ $plays -eq 1 ] || [ $stops_named -eq 1 ] || verdict="expected the show to play on or stop naming $named" ;;
    esac
  fi
  if [ -n "$verdict" ]; then
    echo "FAIL $file $mode: $verdict; exit $code, $((SECONDS - started)) s; stderr: $(grep -v '^ALSA' "$err" | head -c 600 | tr '\n' ' ')"
  else
    echo "ok   $file $mode ($expected, exit $code, $((SECONDS - started)) s)"
  fi
}
export -f run_case

echo "data_sweep: ${#files[@]} files, 3 cases each, ${SWEEP_JOBS:-4} at a time"
started=$SECONDS
for f in "${files[@]}"; do printf '%s removed\n%s zero\n%s half\n' "$f" "$f" "$f"; done |
  xargs -P "${SWEEP_JOBS:-4}" -L1 bash -c 'run_case "$0" "$1"' | tee "$work/results"
failed=$(grep -c '^FAIL' "$work/results" || true)
total=$(wc -l <"$work/results")
echo "data_sweep: $((total - failed)) passed, $failed failed, in $((SECONDS - started)) s"
[ "$failed" -eq 0 ]
