#!/usr/bin/env bash
# Builds the greeting as a web page, build-web/site/: the program compiled
# to WebAssembly with Emscripten (installed from Debian when missing), the
# page around it, the data files, the font and the licences. Nothing is
# downloaded but Debian's packages. Any static web server serves the folder.
#
#   scripts/build-web.sh [--year NNNN] [--base-url https://host/path/] [cmake options...]
#
# --year builds the greeting for that year (its tables written by
# make_year_mesh, built for this machine first); without it, the committed year.
# --base-url is the address the site will be served from: the link preview's
# tags (og:url, og:image, twitter:image) are then absolute, as the Open Graph
# protocol asks and messengers need to show the picture. Without it they are
# relative to the page.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/year_option.sh
TakeYearOption "$@"

packages=(emscripten libstb-dev cmake brotli)
# What make_year_mesh needs to be built and run here.
[ -n "$year" ] && packages+=(g++ pkg-config libfreetype-dev libpolyclipping-dev libglu1-mesa-dev fonts-dejavu-core)

baseUrl=
cmakeOptions=()
set -- ${remainingArguments[@]+"${remainingArguments[@]}"}
while [ $# -gt 0 ]; do
  case $1 in
    --base-url) [ $# -ge 2 ] || { echo "build-web.sh: --base-url needs an address" >&2; exit 2; }
                baseUrl=$2; shift 2 ;;
    --base-url=*) baseUrl=${1#--base-url=}; shift ;;
    *) cmakeOptions+=("$1"); shift ;;
  esac
done
source scripts/lib/web-site.sh
if [ -n "$baseUrl" ]; then
  baseUrl=$(BaseUrl "$baseUrl") || exit 2
fi

source scripts/lib/apt.sh
InstallMissingPackages --quiet "${packages[@]}"

# Debian's emcc runs on node and needs Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DSOLVINTER_YEAR="$year" ${cmakeOptions[@]+"${cmakeOptions[@]}"} >/dev/null
cmake --build build-web -j"$jobs"

site=build-web/site
AssembleSite "$site" "$baseUrl"
# The code's size once expanded, for the progress bar of a compressed download.
printf '%s\n' \
  "// The size of the program's code (solvinter.wasm) once expanded, for the" \
  "// progress bar: written by scripts/build-web.sh." \
  "export const programBytes = $(stat -c %s "$site/solvinter.wasm");" >"$site/program-size.js"
# Precompressed copies beside each text and code file, for hosts that send a
# file's .gz or .br to a browser that accepts it (README: "The web page").
# Pictures and music are compressed already.
find "$site" -type f \( -name '*.html' -o -name '*.js' -o -name '*.css' -o -name '*.wasm' -o -name '*.txt' \
  -o -name '*.solids' -o -name '*.svg' -o -name '*.webmanifest' \) | while read -r file; do
  gzip -9 -n -k -f "$file"
  brotli -q 11 -k -f "$file"
done
echo "The page is in $site: serve it with python3 -m http.server -d $site"
