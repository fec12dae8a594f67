#!/usr/bin/env bash
# Builds the greeting as a web page, build-web/site/: the program compiled
# to WebAssembly with Emscripten (installed from Debian when missing), the
# page around it, the data files, the font and the licences. Nothing is
# downloaded but Debian's packages. Any static web server serves the folder.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/apt.sh
InstallMissingPackages --quiet emscripten libstb-dev cmake brotli

# Debian's emcc runs on node and needs Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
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
# The code's size once expanded, for the progress bar of a compressed download.
printf '%s\n' \
  "// The size of the program's code (solvinter.wasm) once expanded, for the" \
  "// progress bar: written by scripts/build-web.sh." \
  "export const programBytes = $(stat -c %s "$site/solvinter.wasm");" >"$site/program-size.js"
# Precompressed copies beside each text and code file, for hosts that send a
# file's .gz or .br to a browser that accepts it (README: "The web page").
# Pictures and music are compressed already.
find "$site" -type f \( -name '*.html' -o -name '*.js' -o -name '*.css' -o -name '*.wasm' -o -name '*.txt' \
  -o -name '*.solids' \) | while read -r file; do
  gzip -9 -n -k -f "$file"
  brotli -q 11 -k -f "$file"
done
echo "The page is in $site: serve it with python3 -m http.server -d $site"
