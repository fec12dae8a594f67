#!/bin/bash
# End-to-end scenarios of the real SDL2 program: each run starts its own Xvfb
# (and openbox where a real close request is needed), drives the program's
# message boxes and window with xdotool/wmctrl, and checks what it shows and
# how it exits. Everything started here is stopped on exit, however it ends.
#
# usage: run_scenario.sh SCENARIO PROGRAM SOURCE_DIR OUTPUT_DIR
#   SCENARIO: windowed | enter-refused-mode | fullscreen-accepted |
#             refused-and-no | no-display | command-line | sound-failure |
#             real-mode-switch | enter-real-mode-switch
# Exit status 77 means skipped: the scenario needs something this machine
# cannot give (the real mode switches: an Xorg server with the dummy video driver).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"

scenario=${1:?scenario}
program=${2:?program}
sourceDir=${3:?source dir}
outputDir=${4:?output dir}

workDir=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-e2e.XXXXXX")
watcherPid=""

CleanUpAtExit watcherPid

# ---------------------------------------------------------------------------
# Displays, the program and the scene (the rest is in tests/lib/x_session.sh)

# A real Xorg server on the dummy video driver: desktop mode 1024x768,
# 800x600 available.
StartXorgDummy() {
    StartXorg "$sourceDir/tests/e2e/dummy.conf"
}

# Starts Xorg with openbox and checks it is at the desktop mode with
# 800x600 listed.
StartRealDisplay() {
    StartXorgDummy
    StartOpenbox
    [ "$(ScreenSize)" = 1024x768 ] || Fail "the server started at $(ScreenSize), not 1024x768"
    xrandr --current | grep -qE '^ +800x600 ' || Fail "the server offers no 800x600 mode"
}

# Starts the program from the source tree (it finds data/ there); extra
# arguments are environment settings such as SDL_AUDIODRIVER=dummy.
StartProgram() {
    LaunchIn "$sourceDir" "$@" "$program"
}

# Starts a background poll that records every "Solvinter!" window it sees.
WatchForSceneWindow() {
    : >"$workDir/seen"
    (
        while :; do
            xdotool search --name '^Solvinter!$' >>"$workDir/seen" 2>/dev/null
            sleep 0.05
        done
    ) &
    watcherPid=$!
}

# The program's own windows (its X class), a line each as the window tree
# gives them.
ProgramWindows() {
    DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -F '("solvinter" "solvinter")'
}

UnnamedProgramWindow() { ProgramWindows | grep -qF '(has no name)'; }

# While "FullScreen?" waits, the program makes the scene's GL context for a
# window of its own that nobody can take for the scene or the box: unnamed
# and never shown. It is gone once the scene's window has the context.
ExpectOnlyPreparedWindow() {
    PollFor "$(Patient 2)" 20 UnnamedProgramWindow || Fail "no window prepared while \"FullScreen?\" waits"
    local windows id
    windows=$(ProgramWindows)
    grep -vF '(has no name)' <<<"$windows" && Fail "a named window of the program while \"FullScreen?\" waits"
    for id in $(awk '{ print $1 }' <<<"$windows"); do
        Viewable "$id" && Fail "window $id is shown while \"FullScreen?\" waits"
    done
    return 0
}

ExpectPreparedWindowGone() {
    UnnamedProgramWindow && Fail "the window prepared for the context is left: $(ProgramWindows)"
    return 0
}

Screenshot() {
    local file=$1 geometry=$2
    Shot root "$file" || Fail "screenshot failed"
    convert "$file" -crop "$geometry" +repage "$file.crop.png"
}

# Answers Yes to the start-up question and checks that the screen really is
# switched to 800x600 with the window filling it; sets sceneId to the window.
StartInRealFullScreen() {
    local answered
    StartProgram SDL_AUDIODRIVER=dummy
    WaitForBox "FullScreen?" 10 >/dev/null || Fail "no \"FullScreen?\" box appeared"
    answered=$(Now)
    AnswerBox "FullScreen?" Return
    WaitForScreenSize 800x600 10 || Fail "the screen stayed at $(ScreenSize) after answering Yes"
    echo "measured: question answered to screen at 800x600: $(Elapsed "$answered" "$(Now)") s"
    sceneId=$(WaitForWindow '^Solvinter!$' 10) || Fail "no \"Solvinter!\" window after answering Yes"
    NamedWindows | grep -qF '"GL":' && Fail "the 800x600 mode was refused although the server has it"
    WaitForGeometry "$sceneId" "0 0 800 600" 5 \
        || Fail "full-screen window at/size \"$(WindowGeometry "$sceneId")\", expected \"0 0 800 600\""
    WaitForScene "$sceneId"
    # Still switched with the scene running: the mode was not just a flash.
    [ "$(ScreenSize)" = 800x600 ] || Fail "the screen went back to $(ScreenSize) while full screen"
    echo "measured: screen while full screen: $(ScreenSize), window at/size $(WindowGeometry "$sceneId")"
}

# After the program has ended the desktop mode must be back, at once: nothing
# but the program would ever restore it.
ExpectDesktopRestored() {
    local ended=$1
    WaitForScreenSize 1024x768 2 || Fail "the screen is still $(ScreenSize) after the program ended"
    echo "measured: program ended to screen back at 1024x768: $(Elapsed "$ended" "$(Now)") s"
}

# ---------------------------------------------------------------------------
# Scenarios

# Enter both ways on a display that really switches: windowed to full screen
# (the screen goes to 800x600 and the window fills it) and back (the desktop
# mode returns and a window opens), with a window manager watching.
ScenarioEnterRealModeSwitch() {
    StartXorgDummy
    StartOpenbox
    [ "$(ScreenSize)" = 1024x768 ] || Fail "the server started at $(ScreenSize), not 1024x768"
    StartProgram SDL_AUDIODRIVER=dummy
    local first second third pressed
    AnswerBox "FullScreen?" Escape
    first=$(WaitForWindow '^Solvinter!$' 10) || Fail "no \"Solvinter!\" window after answering No"
    WaitForScene "$first"

    pressed=$(Now)
    HoldKey "$first" Return
    WaitForScreenSize 800x600 10 || Fail "Enter left the screen at $(ScreenSize), not 800x600"
    second=$(WaitForWindow '^Solvinter!$' 10 "$first") || Fail "no full-screen window after Enter"
    WaitForGeometry "$second" "0 0 800 600" 5 \
        || Fail "full-screen window at/size \"$(WindowGeometry "$second")\", expected \"0 0 800 600\""
    WaitForScene "$second"
    echo "measured: Enter to full-screen scene: about $(Elapsed "$pressed" "$(Now)") s"

    pressed=$(Now)
    HoldKey "$second" Return
    WaitForScreenSize 1024x768 10 || Fail "leaving full screen left the screen at $(ScreenSize)"
    third=$(WaitForWindow '^Solvinter!$' 10 "$second") || Fail "no window after the second Enter"
    ExpectSize "$third" 800x600
    WaitForScene "$third"
    echo "measured: Enter to windowed scene: about $(Elapsed "$pressed" "$(Now)") s"

    HoldKey "$third" Escape
    WaitForExit 10
    ExpectExitStatus 0
}

ScenarioWindowed() {
    StartXvfb 1024x768
    StartProgram SDL_AUDIODRIVER=dummy
    local id answered appeared
    WaitForBox "FullScreen?" 10 >/dev/null || Fail "no \"FullScreen?\" box appeared"
    ExpectOnlyPreparedWindow
    answered=$(Now)
    AnswerBox "FullScreen?" Escape
    id=$(WaitForWindow '^Solvinter!$' 10) || Fail "no \"Solvinter!\" window after answering No"
    appeared=$(Now)
    echo "measured: question answered to window shown: $(Elapsed "$answered" "$appeared") s"

    # Centred from the client size on a 1024x768 screen, no frame without a
    # window manager: (1024 - 800) / 2, (768 - 600) / 2.
    ExpectGeometry "$id" "112 84 800 600"

    # The window carries the program's 128 x 128 icon for taskbars and
    # switchers (xprop draws it as "Icon (128 x 128):" and the picture).
    local icon
    icon=$(xprop -id "$id" _NET_WM_ICON 2>/dev/null | head -n 3)
    grep -q "Icon (128 x 128)" <<<"$icon" || Fail "no 128 x 128 _NET_WM_ICON on the window: ${icon:0:80}"

    # Once the loading bar is gone the scene must show something and move.
    WaitForScene "$id"
    ExpectPreparedWindowGone
    local shot="$outputDir/e2e_windowed_shot.png" spread change
    Screenshot "$shot" 800x600+112+84
    sleep 0.5
    Screenshot "$workDir/later.png" 800x600+112+84
    spread=$(convert "$shot.crop.png" -format '%[fx:standard_deviation]' info:)
    change=$(convert "$shot.crop.png" "$workDir/later.png.crop.png" -compose difference \
        -composite -format '%[fx:mean]' info:)
    echo "measured: scene pixel spread $spread, change over 0.5 s $change (screenshot $shot)"
    awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || Fail "scene is nearly one colour (spread $spread)"
    awk -v c="$change" 'BEGIN { exit !(c > 0.0005) }' || Fail "scene did not change in 0.5 s ($change)"
    [ "$(xdotool getwindowname "$id")" = "Solvinter!" ] || Fail "title before F is not the program title"

    local pressed readings="" title
    pressed=$(Now)
    HoldKey "$id" f
    WaitForWindow '^FPS: ' 5 >/dev/null || Fail "title did not change to \"FPS: ...\" within 5 s of F"
    echo "measured: F pressed to first reading: $(Elapsed "$pressed" "$(Now)") s"
    for _ in $(seq 5); do
        title=$(xdotool getwindowname "$id")
        [[ $title =~ ^FPS:\ +[0-9]+\.[0-9]{2}$ ]] || Fail "title \"$title\" does not read as \"FPS: %7.2f\""
        readings="$readings ${title#FPS: }"
        sleep 0.3
    done
    echo "measured: frame rate readings:$readings"

    HoldKey "$id" Escape
    WaitForExit 10
    ExpectExitStatus 0
}

ScenarioEnterRefusedMode() {
    StartXvfb 1024x768
    StartOpenbox
    StartProgram SDL_AUDIODRIVER=dummy
    local first second answered
    AnswerBox "FullScreen?" Escape
    first=$(WaitForWindow '^Solvinter!$' 10) || Fail "no \"Solvinter!\" window after answering No"

    # Enter asks for full screen, which this 1024x768 screen has no mode for.
    WaitForScene "$first"
    HoldKey "$first" Return
    WaitForBox "GL" 10 >/dev/null || Fail "no \"GL\" box after Enter"
    # The box is a client of its own: the first window's end may reach the
    # server a moment after the box.
    PollFor "$(Patient 1)" 20 WindowGone "$first" ||
        Fail "the first window is still there while the \"GL\" question is up"
    answered=$(Now)
    AnswerBox "GL" Return
    second=$(WaitForWindow '^Solvinter!$' 10 "$first") || Fail "no new \"Solvinter!\" window after answering Yes"
    echo "measured: \"GL\" answered to new window shown: $(Elapsed "$answered" "$(Now)") s"
    ExpectSize "$second" 800x600

    # A real close request through the window manager, to the running loop.
    WaitForScene "$second"
    wmctrl -i -c "$second" || Fail "wmctrl could not send a close request"
    WaitForExit 10
    ExpectExitStatus 0
}

ScenarioFullscreenAccepted() {
    StartXvfb 800x600
    StartProgram SDL_AUDIODRIVER=dummy
    local id
    WaitForBox "FullScreen?" 10 >/dev/null || Fail "no \"FullScreen?\" box appeared"
    ExpectOnlyPreparedWindow
    AnswerBox "FullScreen?" Return
    id=$(WaitForWindow '^Solvinter!$' 10) || Fail "no \"Solvinter!\" window after answering Yes"
    NamedWindows | grep -qF '"GL":' && Fail "the 800x600 mode was refused on an 800x600 screen"
    ExpectGeometry "$id" "0 0 800 600"
    WaitForScene "$id"
    ExpectPreparedWindowGone
    HoldKey "$id" Escape
    WaitForExit 10
    ExpectExitStatus 0
}

ScenarioRefusedAndNo() {
    StartXvfb 1024x768
    WatchForSceneWindow
    StartProgram SDL_AUDIODRIVER=dummy
    AnswerBox "FullScreen?" Return
    AnswerBox "GL" Escape
    # The box's text is drawn, not kept in any property; its caption is checked.
    AnswerBox "ERROR" Return
    WaitForExit 10
    ExpectExitStatus 0
    StopProcess "$watcherPid"
    [ -s "$workDir/seen" ] && Fail "a \"Solvinter!\" window was created: $(sort -u "$workDir/seen" | tr '\n' ' ')"
    return 0
}

ScenarioNoDisplay() {
    local started
    started=$(Now)
    unset DISPLAY WAYLAND_DISPLAY
    StartProgram SDL_AUDIODRIVER=dummy
    WaitForExit 15
    echo "measured: ran for $(Elapsed "$started" "$(Now)") s without a display"
    ExpectExitStatus 0
    grep -qF "FullScreen?: Fullscreen?" "$workDir/program.stderr" \
        || Fail "the start-up question did not reach stderr"
    # One line says why, before the question.
    head -n 1 "$workDir/program.stderr" | grep -q "^solvinter: no display: set DISPLAY" \
        || Fail "stderr does not start with the no-display line"
    [ "$(grep -c "no display: set DISPLAY" "$workDir/program.stderr")" = 1 ] \
        || Fail "the no-display line is not said exactly once"
}

# --help, --version and an unknown option answer at once, with no display
# and with SDL held to X11 (so that any window or box it tried would fail
# rather than go to an invisible driver), and never ask the start-up question.
ScenarioCommandLine() {
    local arguments status out err expectStatus expectStream pattern
    while IFS='|' read -r arguments expectStatus expectStream pattern; do
        [ -n "$arguments" ] || continue
        (cd "$sourceDir" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 \
            SDL_AUDIODRIVER=dummy timeout 10 "$program" $arguments) \
            >"$workDir/program.stdout" 2>"$workDir/program.stderr" </dev/null
        status=$?
        programStatus=$status
        echo "measured: solvinter $arguments: exit status $status, $(wc -l <"$workDir/program.stdout") lines out, $(wc -l <"$workDir/program.stderr") lines err"
        ExpectExitStatus "$expectStatus"
        case $expectStream in
        out) out=program.stdout err=program.stderr ;;
        err) out=program.stderr err=program.stdout ;;
        esac
        grep -qE -- "$pattern" "$workDir/$out" || Fail "solvinter $arguments: nothing matching /$pattern/ on $expectStream"
        [ ! -s "$workDir/$err" ] || Fail "solvinter $arguments: the other stream is not empty"
        [ "$expectStream" = out ] || [ "$(wc -l <"$workDir/program.stderr")" = 1 ] \
            || Fail "solvinter $arguments: more than one line on stderr"
    done <<'ROWS'
--help|0|out|^Usage: solvinter
--version|0|out|^solvinter [0-9]+\.[0-9]+\.[0-9]+$
--no-such-option|2|err|--no-such-option.*--help
ROWS
}

ScenarioSoundFailure() {
    StartXvfb 1024x768
    StartProgram SDL_AUDIODRIVER=nosuchdriver
    local id
    AnswerBox "FullScreen?" Escape
    id=$(WaitForWindow '^Solvinter!$' 10) || Fail "no \"Solvinter!\" window after answering No"
    # Sound starts after the loading bar, with the window up.
    WaitForBox "Error" 15 >/dev/null || Fail "no \"Error\" box for the failed sound start"
    WindowExists "$id" || Fail "the window was gone before the sound failure was shown"
    AnswerBox "Error" Return
    WaitForExit 10
    ExpectExitStatus 1
}

ScenarioRealModeSwitch() {
    StartRealDisplay
    echo "measured: screen before: $(ScreenSize)"

    # Leaving by Escape: the program shuts full screen down itself.
    local sceneId pressed
    StartInRealFullScreen
    pressed=$(Now)
    HoldKey "$sceneId" Escape
    WaitForExit 10
    echo "measured: Escape pressed to exit: $(Elapsed "$pressed" "$(Now)") s"
    ExpectExitStatus 0
    ExpectDesktopRestored "$(Now)"

    # Stopped from outside: SIGTERM must take the same orderly way out.
    local signalled
    StartInRealFullScreen
    signalled=$(Now)
    kill -TERM "$programPid"
    WaitForExit 10
    echo "measured: SIGTERM to exit: $(Elapsed "$signalled" "$(Now)") s"
    ExpectExitStatus 143  # 128 + SIGTERM, after the orderly shutdown
    ExpectDesktopRestored "$(Now)"
    echo "measured: screen after: $(ScreenSize)"
}

# Scenarios kept in files of their own (tests/e2e/scenarios_*.sh) define a
# function Scenario_NAME, the name's dashes as underscores.
for scenarioFile in "$sourceDir"/tests/e2e/scenarios_*.sh; do
    [ -e "$scenarioFile" ] && . "$scenarioFile"
done
if declare -F "Scenario_${scenario//-/_}" >/dev/null; then
    "Scenario_${scenario//-/_}"
    echo "PASS [$scenario]"
    exit 0
fi

case $scenario in
windowed) ScenarioWindowed ;;
enter-refused-mode) ScenarioEnterRefusedMode ;;
fullscreen-accepted) ScenarioFullscreenAccepted ;;
refused-and-no) ScenarioRefusedAndNo ;;
no-display) ScenarioNoDisplay ;;
command-line) ScenarioCommandLine ;;
sound-failure) ScenarioSoundFailure ;;
real-mode-switch) ScenarioRealModeSwitch ;;
enter-real-mode-switch) ScenarioEnterRealModeSwitch ;;
*) echo "unknown scenario: $scenario" >&2; exit 2 ;;
esac
echo "PASS [$scenario]"
