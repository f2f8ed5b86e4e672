#!/usr/bin/env bash
# Builds everything twice, normally and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds; then builds
# the fuzz targets, replays their regression corpus and fuzzes each for 20 s.
# One line per stage says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
stages=()

# stage NAME COMMAND...: runs one stage and says how long it took, or that it failed.
stage() {
  local name=$1 started=$SECONDS rc=0
  shift
  "$@" || rc=$?
  local took
  took=$(printf '%d:%02d' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)))
  if [ $rc -ne 0 ]; then
    echo "test.sh: $name FAILED after $took (exit $rc)"
    summary
    exit $rc
  fi
  stages+=("$(printf '%-18s %s' "$name" "$took")")
  echo "test.sh: $name took $took"
}
summary() {
  [ ${#stages[@]} -gt 0 ] || return 0
  echo "test.sh: stages passed on $jobs cores:"
  printf '  %s\n' "${stages[@]}"
}

# The test builds ask for the tests whatever an earlier configure left in
# their caches; ctest fails when it finds none. Every test has a timeout of
# its own; the default only catches one added without.
configure_and_build() {
  cmake -S . -B "$1" -DTMVL_TESTS=ON -DTMVL_FUZZ=OFF "${@:2}" >/dev/null &&
    cmake --build "$1" -j"$jobs"
}
run_tests() {
  (cd "$1" && ctest --output-on-failure --no-tests=error --timeout 600 -j"$jobs")
}

stage "install" bash scripts/install-deps.sh
stage "build" configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTMVL_SANITIZE=OFF
stage "tests" run_tests build
stage "sanitizer build" configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTMVL_SANITIZE=ON
# Leaks are checked too: the programs of this build carry the suppressions of
# the system libraries' leaks, so only our own fail.
stage "sanitizer tests" run_tests build-sanitize
stage "fuzzing" bash tests/fuzz/run.sh 20
summary
