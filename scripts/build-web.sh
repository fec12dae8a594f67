#!/usr/bin/env bash
# Builds the greeting as a web page, build-web/site/: the program compiled
# to WebAssembly with Emscripten (installed from Debian when missing), the
# page around it, the data files, the font and the licences. Nothing is
# downloaded but Debian's packages. Any static web server serves the folder.
#   scripts/build-web.sh [--year NNNN] [cmake options]
# --year builds the greeting for that year (its tables written by
# make_year_mesh, built for this machine first); without it, the committed year.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/year_option.sh
TakeYearOption "$@"

packages=(emscripten libstb-dev cmake)
# What make_year_mesh needs to be built and run here.
[ -n "$year" ] && packages+=(g++ pkg-config libfreetype-dev libpolyclipping-dev libglu1-mesa-dev fonts-dejavu-core)
source scripts/lib/apt.sh
InstallMissingPackages --quiet "${packages[@]}"

# Debian's emcc runs on node and needs Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DSOLVINTER_YEAR="$year" "${remainingArguments[@]}" >/dev/null
cmake --build build-web -j"$jobs"

site=build-web/site
rm -rf "$site"
mkdir -p "$site/data" "$site/fonts"
cp platform/web/site/* "$site/"
cp build-web/solvinter.js build-web/solvinter.wasm "$site/"
cp data/fon.jpg data/snow.jpg data/Cristmas.ogg "$site/data/"
if [ -d platform/web/fonts ]; then
  cp platform/web/fonts/* "$site/fonts/"
fi
cp LICENSE "$site/LICENSE.txt"
cp THIRD-PARTY-NOTICES.txt "$site/THIRD-PARTY-NOTICES.txt"
echo "The page is in $site: serve it with python3 -m http.server -d $site"
