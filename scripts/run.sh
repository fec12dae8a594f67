#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from the
# repository root, where it finds its data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target solvinter
exec ./build/solvinter
