#!/usr/bin/env bash
# Makes the README's pictures of the running scene, each program on an Xvfb
# of its own and silent:
#   docs/screenshot.png  the Linux program's 800 x 600 window (build/solvinter)
#   docs/year.png        the year and the arc behind it, cut from that window
#   docs/windows.png     the Windows program under Wine (build-win/solvinter.exe,
#                        from scripts/build-windows.sh): its window on Wine's
#                        960 x 720 desktop, the frame rate in its title
# Each is taken a few seconds into the scene, once the year has swung in.
#
# usage: bash scripts/make-screenshots.sh [linux|windows]   (default both)
# Not -e: the session's helpers (tests/lib/x_session.sh) look at statuses themselves.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
sourceDir=$PWD
which=${1:-both}
# Seconds of scene before each shot: the year has swung in to face the
# viewer by then (at the frame rates of this kind of machine).
linuxSettle=2
windowsSettle=3

for tool in Xvfb xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null || { echo "make-screenshots: $tool is missing (apt-get install xvfb xdotool x11-utils imagemagick)" >&2; exit 1; }
done
source tests/lib/x_session.sh

workDir=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-screenshots.XXXXXX")
CleanUpAtExit
CleanUpMore() {
    [ -n "${WINEPREFIX:-}" ] && [ -n "$display" ] && StopWineServer
    return 0
}

# Stops the program and the X server of the shot just taken.
EndSession() {
    StopProcess "$programPid"
    programPid=""
    CleanUpMore
    StopProcess "$xvfbPid"
    xvfbPid=""
    display=""
}

ShootLinux() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
        cmake --build build --target solvinter -j"$(nproc)" >/dev/null || Fail "building build/solvinter failed"
    StartXvfb 1024x768
    LaunchIn "$sourceDir" SDL_AUDIODRIVER=dummy "$sourceDir/build/solvinter"
    AnswerBox "FullScreen?" Escape
    local id
    id=$(WaitForWindow '^Solvinter!$' 10) || Fail "no \"Solvinter!\" window after answering No"
    WaitForScene "$id"
    sleep "$linuxSettle"
    Shot "$id" "$workDir/linux.png" || Fail "the window's screenshot failed"
    convert "$workDir/linux.png" -strip docs/screenshot.png &&
        convert "$workDir/linux.png" -crop 720x260+40+0 +repage -strip docs/year.png || Fail "convert failed"
    echo "docs/screenshot.png, docs/year.png"
    EndSession
}

ShootWindows() {
    local program="$sourceDir/build-win/solvinter.exe"
    [ -f "$program" ] || { echo "make-screenshots: no $program: run scripts/build-windows.sh" >&2; exit 1; }
    command -v wine >/dev/null || { echo "make-screenshots: wine is missing" >&2; exit 1; }
    mkdir -p "$workDir/home"
    export HOME="$workDir/home"
    UseWinePrefix "$workDir/prefix"
    programStageLog="Z:$workDir/stage.log"
    hiddenWindows='"Default IME"'
    keyRoute=window
    sceneWait=40
    StartXvfb 960x720
    MakeWinePrefix
    # No sound card here: ALSA's null device plays the music.
    UseSoundDevice null
    # On a virtual desktop of the screen's size Wine draws the desktop and
    # the window's frame itself, as Windows would.
    LaunchIn "$sourceDir" wine explorer /desktop=solvinter,960x720 "$program"
    WaitForVisibleWindow '^solvinter - Wine desktop$' 20 >/dev/null || Fail "Wine's virtual desktop did not open"
    AnswerBox "FullScreen?" "" n
    local id
    id=$(WaitForVisibleWindow '^Solvinter!$' 15) || Fail "no \"Solvinter!\" window after answering No"
    WaitForScene "$id"
    HoldKey "$id" f
    sleep "$windowsSettle"
    Shot root "$workDir/windows.png" || Fail "the screen's screenshot failed"
    convert "$workDir/windows.png" -strip docs/windows.png || Fail "convert failed"
    echo "docs/windows.png"
    EndSession
}

case $which in
linux) ShootLinux ;;
windows) ShootWindows ;;
both) ShootLinux; ShootWindows ;;
*) echo "usage: bash scripts/make-screenshots.sh [linux|windows]" >&2; exit 2 ;;
esac
