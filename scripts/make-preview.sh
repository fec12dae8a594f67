#!/usr/bin/env bash
# Makes the picture a messenger shows in a link's preview,
# platform/web/site/preview.jpg (1200 x 630, the Open Graph size): one frame
# of the real scene, drawn at twice the size it is shown at by the headless
# build (make_preview) and scaled down, in the middle, with the same frame
# blurred and darkened behind it out to the picture's wider sides. Run it
# again whenever the scene changes (the year, the verse, the pictures):
#
#   bash scripts/make-preview.sh [frame]
#
# frame: how many frames the scene has run (default 400: the snow has
# spread over the whole picture and the verse's colour is bright). It needs
# the normal build's folder (build/, configured by scripts/test.sh or
# cmake -S . -B build) and ImageMagick; the snow's places are random, so each
# run gives a slightly different picture.
set -euo pipefail
cd "$(dirname "$0")/.."
frame=${1:-400}
[[ $frame =~ ^[1-9][0-9]*$ ]] || { echo "make-preview.sh: the frame must be a whole number above 0" >&2; exit 2; }

# The picture and the scene's part of it, which keeps the scene's 4:3.
width=1200 height=630
sceneWidth=840 sceneHeight=630
drawScale=2

[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(( $(nproc) > 6 ? 6 : $(nproc) ))" --target make_preview >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The scene asks for a sound device; the dummy one takes the music.
SDL_AUDIODRIVER=dummy ./build/tools/make_preview/make_preview "$scratch/frame.ppm" \
  $((sceneWidth * drawScale)) $((sceneHeight * drawScale)) "$frame"
convert "$scratch/frame.ppm" \
  \( -clone 0 -resize "${width}x$((width * sceneHeight / sceneWidth))" -gravity center \
     -crop "${width}x${height}+0+0" +repage -blur 0x24 -modulate 60 \) \
  \( -clone 0 -resize "${sceneWidth}x${sceneHeight}" \) \
  -delete 0 -gravity center -composite -quality 85 -strip platform/web/site/preview.jpg
echo "platform/web/site/preview.jpg: $(identify -format '%w x %h' platform/web/site/preview.jpg), from frame $frame"
