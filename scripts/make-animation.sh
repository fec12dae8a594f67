#!/usr/bin/env bash
# Makes the README's animation, docs/scene.webp: the real program runs
# under Xvfb (silent) and its window is captured frame by frame, then the
# frames become a looping animated WebP, scaled to half size.
#
# The scene advances by a fixed step per drawn frame, whatever the time, and
# a capture takes far longer than a frame. So the program is stopped
# (SIGSTOP) for each capture and let run for a short slice in between: each
# captured frame is then a few drawn frames after the one before, at an even
# pace, however slow the capture is on a busy machine.
#
# usage: bash scripts/make-animation.sh [OUTPUT [FRAMES]]   (default docs/scene.webp, 60)
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/scene.webp}
frames=${2:-60}
slice=0.01    # seconds the program runs between two captures
delay=70      # milliseconds each frame shows in the animation

for tool in Xvfb xdotool xwininfo import convert img2webp; do
    command -v "$tool" >/dev/null || { echo "make-animation: $tool is missing (apt-get install xvfb xdotool x11-utils imagemagick webp)" >&2; exit 1; }
done
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target solvinter -j"$(nproc)" >/dev/null

workDir=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-animation.XXXXXX")
xvfbPid=""
programPid=""
Cleanup() {
    for pid in $programPid $xvfbPid; do
        kill -CONT "$pid" 2>/dev/null || true
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$workDir"
}
trap Cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -br 3>"$workDir/display" >/dev/null 2>&1 &
xvfbPid=$!
for _ in $(seq 50); do [ -s "$workDir/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$workDir/display")"

SDL_AUDIODRIVER=dummy ./build/solvinter >/dev/null 2>&1 &
programPid=$!

box=""
for _ in $(seq 100); do
    box=$(xwininfo -root -tree 2>/dev/null | grep -F '"FullScreen?":' | awk 'NR == 1 { print $1 }' || true)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || { echo "make-animation: the program asked no question" >&2; exit 1; }
sleep 0.3
xdotool key --window "$box" Escape 2>/dev/null   # No: a window

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Solvinter!$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "make-animation: no scene window" >&2; exit 1; }

# Past the loading bar: the plain loading screen has a pixel spread under 0.1.
for _ in $(seq 100); do
    import -window "$window" "$workDir/probe.ppm" 2>/dev/null &&
        awk -v s="$(convert "$workDir/probe.ppm" -format '%[fx:standard_deviation]' info:)" \
            'BEGIN { exit !(s > 0.15) }' && break
    sleep 0.2
done
sleep 3   # let the verse drift in

for i in $(seq -w 1 "$frames"); do
    kill -STOP "$programPid"
    import -window "$window" "$workDir/frame$i.ppm"
    kill -CONT "$programPid"
    sleep "$slice"
done
kill -TERM "$programPid"
wait "$programPid" 2>/dev/null || true
programPid=""

for frame in "$workDir"/frame*.ppm; do
    convert "$frame" -resize 50% "${frame%.ppm}.png"
done
img2webp -loop 0 -lossy -q 55 -m 6 -d "$delay" "$workDir"/frame*.png -o "$output" >/dev/null
echo "$output: $frames frames, $(stat -c %s "$output") bytes"
