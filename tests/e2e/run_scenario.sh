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
# The X displays to try, so that parallel runs can keep apart.
displayFirst=${SOLVINTER_E2E_DISPLAY_FIRST:-90}
displayLast=$((displayFirst + 9))
xorgPid=""
openboxPid=""
watcherPid=""

# ---------------------------------------------------------------------------
# Process bookkeeping

CleanUpAtExit watcherPid programPid openboxPid xorgPid

Fail() {
    echo "FAIL [$scenario]: $*"
    ReportWindows
    if [ -n "$programPid" ] && kill -0 "$programPid" 2>/dev/null; then
        echo "--- program still running (pid $programPid)"
    elif [ -n "$programPid" ]; then
        wait "$programPid"
        echo "--- program exit status: $?"
        programPid=""
    elif [ -n "$programStatus" ]; then
        echo "--- program exit status: $programStatus"
    fi
    for stream in stdout stderr; do
        if [ -s "$workDir/program.$stream" ]; then
            echo "--- program $stream:"
            cat "$workDir/program.$stream"
        fi
    done
    exit 1
}

# ---------------------------------------------------------------------------
# X server and window manager

# Starts an Xvfb of the given size on the first free display from :90 to :99.
StartXvfb() {
    StartXvfbInRange "$1" "$displayFirst" "$displayLast" && return 0
    cat "$workDir/xvfb.log" 2>/dev/null
    Fail "could not start Xvfb on any display from :$displayFirst to :$displayLast"
}

# Starts a real Xorg server on the dummy video driver (desktop mode 1024x768,
# 800x600 available) on the first free display from :90 to :99. Xvfb has a
# single mode, so this is the only way to see the program change the mode and
# give it back. A machine where Xorg cannot run at all skips the scenario.
StartXorgDummy() {
    local number log
    command -v Xorg >/dev/null || Skip "Xorg is not installed (xserver-xorg-core)"
    for number in $(seq "$displayFirst" "$displayLast"); do
        DisplayInUse "$number" && continue
        log="$workDir/xorg.$number.log"
        Xorg ":$number" -noreset -nolisten tcp -config "$sourceDir/tests/e2e/dummy.conf" \
            -logfile "$log" >"$workDir/xorg.out" 2>&1 </dev/null &
        xorgPid=$!
        WaitForServer "$xorgPid" "$number" 100 && return 0
        StopProcess "$xorgPid"
        xorgPid=""
        # Another server took the number between the check and the start.
        grep -q "already active" "$workDir/xorg.out" "$log" 2>/dev/null && continue
        echo "--- Xorg output:"
        tail -n 20 "$workDir/xorg.out"
        grep -E '\((EE|WW)\)' "$log" 2>/dev/null | tail -n 20
        Skip "Xorg with the dummy video driver did not start on :$number"
    done
    Skip "no free display from :$displayFirst to :$displayLast for Xorg"
}

# Starts Xorg with openbox and checks it is at the desktop mode with
# 800x600 listed.
StartRealDisplay() {
    StartXorgDummy
    StartOpenbox
    [ "$(ScreenSize)" = 1024x768 ] || Fail "the server started at $(ScreenSize), not 1024x768"
    xrandr --current | grep -qE '^ +800x600 ' || Fail "the server offers no 800x600 mode"
}

StartOpenbox() {
    openbox --sm-disable >"$workDir/openbox.log" 2>&1 &
    openboxPid=$!
    for _ in $(seq 50); do
        kill -0 "$openboxPid" 2>/dev/null || break
        wmctrl -m >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    cat "$workDir/openbox.log"
    Fail "openbox did not come up"
}

# ---------------------------------------------------------------------------
# The program

# Starts the program from the source tree (it finds data/ there); extra
# arguments are environment settings such as SDL_AUDIODRIVER=dummy.
StartProgram() {
    (cd "$sourceDir" && exec env "$@" "$program") \
        >"$workDir/program.stdout" 2>"$workDir/program.stderr" &
    programPid=$!
}

# ---------------------------------------------------------------------------
# Windows and keys

# Prints the id of the message box with this exact caption once it shows, or
# fails after $2 seconds (SDL's boxes are invisible to xdotool search).
WaitForBox() {
    PollWhileRunning "${2:-10}" 20 NamedWindowId "$1"
}

AnswerBox() {
    local caption=$1 key=$2 id attempt
    id=$(WaitForBox "$caption" 10) || Fail "no \"$caption\" box appeared"
    for _ in $(seq 40); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && break
        sleep 0.05
    done
    # A box that is still being mapped or taken over by the window manager can
    # miss a key; the box belongs to SDL, not to the program, so press again
    # until it goes away. SDL shows each box from a short-lived X client of its
    # own, so the next box can come back under the same id: the caption tells
    # them apart.
    for attempt in 1 2 3; do
        # Message boxes act on a plain key press. Without a window manager
        # xdotool warns about the focus; keep that out of the output.
        xdotool key --window "$id" "$key" 2>>"$workDir/xdotool.log"
        for _ in $(seq 40); do
            xwininfo -id "$id" 2>/dev/null | grep -qF "\"$caption\"" || {
                [ "$attempt" = 1 ] || echo "note: the \"$caption\" box took $attempt presses of $key"
                return 0
            }
            sleep 0.05
        done
    done
    Fail "the \"$caption\" box did not go away after 3 presses of $key"
}

# Prints the id of the first window, mapped or not, whose title matches the
# regular expression $1 other than the id $2; fails when there is none.
WindowIdOtherThan() {
    xdotool search --name "$1" 2>/dev/null |
        awk -v other="$2" '$1 != other { print $1; found = 1; exit } END { exit !found }'
}

# Prints the id of the first window whose title matches the regular
# expression, or fails after $2 seconds. An id in $3 is not taken.
WaitForWindow() {
    PollWhileRunning "${2:-10}" 20 WindowIdOtherThan "$1" "${3:-}"
}

WindowExists() {
    xwininfo -id "$1" >/dev/null 2>&1
}

# Holds a key long enough for the program to see it between two frames: a key
# pressed and released with no frame in between is never acted on. The key
# goes through XTEST to the focused window, so its release always reaches the
# server even when the window is gone by then (Escape, Enter); a key sent with
# XSendEvent to a destroyed window would stay down and auto-repeat into
# whatever comes next.
HoldKey() {
    local id=$1 key=$2
    timeout 5 xdotool windowfocus --sync "$id" 2>>"$workDir/xdotool.log" \
        || Fail "could not give window $id the keyboard focus"
    xdotool keydown "$key" 2>>"$workDir/xdotool.log" || Fail "xdotool could not press $key"
    sleep 0.3
    xdotool keyup "$key" 2>>"$workDir/xdotool.log" || Fail "xdotool could not release $key"
}

ExpectGeometry() {
    local id=$1 expected=$2 actual
    actual=$(WindowGeometry "$id")
    [ "$actual" = "$expected" ] || Fail "window $id at/size \"$actual\", expected \"$expected\" (x y w h)"
}

# Sizes only: a window manager's frame moves the client area.
ExpectSize() {
    local id=$1 expected=$2 actual
    actual=$(WindowGeometry "$id" | awk '{ print $3 "x" $4 }')
    [ "$actual" = "$expected" ] || Fail "window $id is $actual, expected $expected"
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

# Waits until the scene is drawn in the window, i.e. the loading bar (a plain
# blue screen with a thin bar, pixel spread under 0.1) has given way to the
# picture (spread about 0.25) and the main loop runs. Keys pressed before
# that are drained during start-up without a frame between down and up, and
# are never acted on. Fails after $2 seconds.
WaitForScene() {
    local id=$1 seconds=${2:-20} started spread
    started=$(Now)
    PollWhileRunning "$seconds" 5 WindowShowsScene "$id" ||
        Fail "the scene did not show in window $id within $seconds s (last pixel spread ${spread:-none})"
    echo "measured: window shown to scene running: about $(Elapsed "$started" "$(Now)") s"
}

WindowShowsScene() {
    import -window "$1" "$workDir/scene.png" 2>/dev/null && ShowsScene "$workDir/scene.png"
}

Screenshot() {
    local file=$1 geometry=$2
    import -window root "$file" || Fail "screenshot failed"
    convert "$file" -crop "$geometry" +repage "$file.crop.png"
}

# Prints the current screen size as "WIDTHxHEIGHT" (RandR's view: it follows
# mode changes, unlike a server's initial size).
ScreenSize() {
    xrandr --current 2>/dev/null | awk '
        NR == 1 && match($0, /current [0-9]+ x [0-9]+/) {
            split(substr($0, RSTART + 8, RLENGTH - 8), size, " x ")
            print size[1] "x" size[2]
        }'
}

ScreenSizeIs() { [ "$(ScreenSize)" = "$1" ]; }
GeometryIs() { [ "$(WindowGeometry "$1" 2>/dev/null)" = "$2" ]; }

# Waits up to $2 seconds for the screen to have the size $1.
WaitForScreenSize() {
    PollFor "$2" 20 ScreenSizeIs "$1"
}

# The window manager puts a full-screen window in place a little after SDL
# maps it, so its position is polled for up to $3 seconds.
WaitForGeometry() {
    PollFor "$3" 20 GeometryIs "$1" "$2"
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
    WindowExists "$first" && Fail "the first window is still there while the \"GL\" question is up"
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
    AnswerBox "FullScreen?" Return
    id=$(WaitForWindow '^Solvinter!$' 10) || Fail "no \"Solvinter!\" window after answering Yes"
    NamedWindows | grep -qF '"GL":' && Fail "the 800x600 mode was refused on an 800x600 screen"
    ExpectGeometry "$id" "0 0 800 600"
    WaitForScene "$id"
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
    sleep 0.1
    [ -s "$workDir/seen" ] && Fail "a \"Solvinter!\" window was created: $(sort -u "$workDir/seen" | tr '\n' ' ')"
    return 0
}

ScenarioNoDisplay() {
    local started
    started=$(Now)
    (cd "$sourceDir" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$program") \
        >"$workDir/program.stdout" 2>"$workDir/program.stderr" </dev/null &
    programPid=$!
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
