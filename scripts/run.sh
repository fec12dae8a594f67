#!/usr/bin/env bash
# Installs what is missing, builds the program alone (no tests, no tools) in
# build-run/, and starts it from the repository root, where it finds its data
# folder. Its own build folder keeps it apart from the test build in build/.
#   scripts/run.sh [--year NNNN] [program options]
# --year builds the greeting for that year; without it, the committed year.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/year_option.sh
TakeYearOption "$@"
set -- "${remainingArguments[@]}"
bash scripts/install-deps.sh
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DSOLVINTER_YEAR="$year" >/dev/null
cmake --build build-run -j"$(nproc)" --target solvinter
exec ./build-run/solvinter "$@"
