#!/bin/bash
# End-to-end: the scene window minimised and restored under a window manager
# (openbox on Xvfb). A minimised window is inactive and the program stops
# drawing its scene; restored, it must take the activation and draw again:
# the scene moves on screen, as it did before, and Escape still ends the run.
#
# usage: minimise_restore.sh PROGRAM SOURCE_DIR OUTPUT_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"

program=${1:?program}
sourceDir=${2:?source dir}
outputDir=${3:?output dir}
scenario=minimise-restore
workDir=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-e2e.XXXXXX")
openboxPid=""
CleanUpAtExit programPid openboxPid

Fail() {
    echo "FAIL [$scenario]: $*"
    ReportWindows
    [ -n "$programPid" ] && kill -0 "$programPid" 2>/dev/null && echo "--- program still running"
    [ -n "$programStatus" ] && echo "--- program exit status: $programStatus"
    for stream in stdout stderr; do
        [ -s "$workDir/program.$stream" ] && { echo "--- program $stream:"; cat "$workDir/program.$stream"; }
    done
    exit 1
}

WindowManagerUp() { wmctrl -m >/dev/null 2>&1; }
BoxGone() { ! xwininfo -id "$1" 2>/dev/null | grep -qF "\"$2\""; }
Unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }
Viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
SceneShows() { import -window "$1" "$workDir/shot.png" 2>/dev/null && ShowsScene "$workDir/shot.png"; }

# True when two shots of window $1, half a second apart, differ: the scene
# is being drawn (its snow and year move). Sets change.
SceneMoves() {
    import -window "$1" "$workDir/a.png" 2>/dev/null || return 1
    sleep 0.5
    import -window "$1" "$workDir/b.png" 2>/dev/null || return 1
    change=$(convert "$workDir/a.png" "$workDir/b.png" -compose difference -composite \
        -format '%[fx:mean]' info:) || return 1
    awk -v c="$change" 'BEGIN { exit !(c > 0.0005) }'
}

StartXvfbAnyDisplay 1024x768 || Fail "Xvfb did not start"
openbox --sm-disable >"$workDir/openbox.log" 2>&1 &
openboxPid=$!
PollFor 5 10 WindowManagerUp || Fail "openbox did not come up"

(cd "$sourceDir" && exec env SDL_AUDIODRIVER=dummy "$program") \
    >"$workDir/program.stdout" 2>"$workDir/program.stderr" </dev/null &
programPid=$!

# "Fullscreen?" answered No (Escape); SDL's box may miss a key while it maps.
box=$(PollWhileRunning 10 20 NamedWindowId "FullScreen?") || Fail "no \"FullScreen?\" box appeared"
for _ in 1 2 3; do
    xdotool key --window "$box" Escape 2>/dev/null
    PollFor 2 20 BoxGone "$box" "FullScreen?" && break
done
BoxGone "$box" "FullScreen?" || Fail "the \"FullScreen?\" box did not go away"
id=$(WaitForVisibleWindow '^Solvinter!$' 10) || Fail "no \"Solvinter!\" window after answering No"
PollWhileRunning 20 5 SceneShows "$id" || Fail "the scene did not show in window $id"
SceneMoves "$id" || Fail "the scene did not move before minimising (change ${change:-none})"
echo "measured: change over 0.5 s before minimising: $change"

xdotool windowminimize "$id" || Fail "xdotool could not minimise window $id"
PollFor 5 10 Unmapped "$id" || Fail "window $id is still on the screen after minimising"
sleep 1
kill -0 "$programPid" 2>/dev/null || Fail "the program ended while minimised"

restored=$(Now)
xdotool windowactivate "$id" 2>/dev/null || wmctrl -i -a "$id" || Fail "could not restore window $id"
PollFor 5 10 Viewable "$id" || Fail "window $id did not come back on the screen"
# The first shots after the restore may still catch the last frame drawn
# before; by the deadline the scene must move again. A window that stayed
# inactive shows that frame for good (change 0). A screenshot can take
# seconds on a loaded machine: the deadline is on the clock, and a check
# started before it counts.
deadline=$(awk -v t="$(Now)" 'BEGIN { printf "%.2f", t + 10 }')
until SceneMoves "$id"; do
    kill -0 "$programPid" 2>/dev/null || Fail "the program ended after restoring"
    awk -v n="$(Now)" -v d="$deadline" 'BEGIN { exit !(n > d) }' &&
        Fail "the scene did not move again within 10 s of restoring (change ${change:-none})"
done
echo "measured: restored to scene moving: $(Elapsed "$restored" "$(Now)") s, change over 0.5 s $change"
cp "$workDir/b.png" "$outputDir/e2e_minimise_restore_shot.png" 2>/dev/null

# Escape, held long enough for the program to see it between two frames.
timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || Fail "could not focus window $id"
xdotool keydown Escape && sleep 0.3 && xdotool keyup Escape
WaitForExit 10
ExpectExitStatus 0
echo "PASS [$scenario]"
