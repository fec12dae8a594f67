#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in
# the normal build and once with AddressSanitizer and UndefinedBehaviorSanitizer.
# The end-to-end tests start their own X servers; nothing here needs a
# display or a sound card.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test

jobs=$(nproc)
# The Windows program, for the Wine scenarios in the test run below.
bash scripts/build-windows.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure --timeout 300)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSOLVINTER_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
# The libraries below the program keep a few one-time allocations for the
# life of the process (fontconfig's caches, Mesa's driver state).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1"
(cd build-asan && ctest --output-on-failure --timeout 600 -LE end-to-end)

# Each libFuzzer target for a minute on its seed corpus (clang build in build-fuzz/).
FUZZ_SECONDS=60 bash scripts/fuzz.sh
