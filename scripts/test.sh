#!/usr/bin/env bash
# Builds everything twice, normally and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds; then builds
# the fuzz targets, replays their regression corpus and fuzzes each for 20 s.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTMVL_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
# Leaks are checked too: the programs of this build carry the suppressions of
# the system libraries' leaks, so only our own fail.
(cd build-sanitize && ctest --output-on-failure -j"$jobs")

bash tests/fuzz/run.sh 20
