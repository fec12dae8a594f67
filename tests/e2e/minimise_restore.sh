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
CleanUpAtExit

Unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }

# True when two shots of window $1, half a second apart, differ: the scene
# is being drawn (its snow and year move). Sets change.
SceneMoves() {
    Shot "$1" "$workDir/a.png" || return 1
    sleep 0.5  # the interval the two shots compare
    Shot "$1" "$workDir/b.png" || return 1
    change=$(convert "$workDir/a.png" "$workDir/b.png" -compose difference -composite \
        -format '%[fx:mean]' info:) || return 1
    awk -v c="$change" 'BEGIN { exit !(c > 0.0005) }'
}

StartXvfb 1024x768
StartOpenbox
LaunchIn "$sourceDir" SDL_AUDIODRIVER=dummy "$program"

# "Fullscreen?" answered No (Escape).
AnswerBox "FullScreen?" Escape
id=$(WaitForVisibleWindow '^Solvinter!$' 10) || Fail "no \"Solvinter!\" window after answering No"
WaitForScene "$id" 20
SceneMoves "$id" || Fail "the scene did not move before minimising (change ${change:-none})"
echo "measured: change over 0.5 s before minimising: $change"

xdotool windowminimize "$id" || Fail "xdotool could not minimise window $id"
PollFor 5 10 Unmapped "$id" || Fail "window $id is still on the screen after minimising"
sleep 1  # a while minimised, to see that the program goes on running
ProgramEnded && Fail "the program ended while minimised"

restored=$(Now)
xdotool windowactivate "$id" 2>/dev/null || wmctrl -i -a "$id" || Fail "could not restore window $id"
PollFor 5 10 Viewable "$id" || Fail "window $id did not come back on the screen"
# The first shots after the restore may still catch the last frame drawn
# before; by the deadline the scene must move again. A window that stayed
# inactive shows that frame for good (change 0). A check started before the
# deadline counts.
deadline=$(DeadlineIn 10)
until SceneMoves "$id"; do
    ProgramEnded && Fail "the program ended after restoring"
    BeforeDeadline "$deadline" ||
        Fail "the scene did not move again within 10 s of restoring (change ${change:-none})"
done
echo "measured: restored to scene moving: $(Elapsed "$restored" "$(Now)") s, change over 0.5 s $change"
cp "$workDir/b.png" "$outputDir/e2e_minimise_restore_shot.png" 2>/dev/null

HoldKey "$id" Escape
WaitForExit 10
ExpectExitStatus 0
echo "PASS [$scenario]"
