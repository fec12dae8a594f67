# Reliability scenarios of the real program, sourced by run_scenario.sh (its
# helpers and process bookkeeping are used here): notices in full screen,
# stop signals while a notice is open, a listed mode the display cannot set,
# the table of bad input files (bad_input_table.sh) and a soak of mode
# switches.

# ---------------------------------------------------------------------------
# Helpers

# Copies the data folder into a run folder of the work directory and prints
# the run folder; the program is started there with StartProgramIn.
PrepareRunFolder() {
    local name=$1 folder="$workDir/$1"
    mkdir -p "$folder" && cp -r "$sourceDir/data" "$folder/" || Fail "could not copy data/ to $folder"
    echo "$folder"
}

StartProgramIn() {
    local folder=$1
    shift
    (cd "$folder" && exec env "$@" "$program") \
        >"$workDir/program.stdout" 2>"$workDir/program.stderr" </dev/null &
    programPid=$!
}

# The top-level window (a child of the root, the window manager's frame when
# there is one) that holds window $1.
TopLevel() {
    local id=$1 parent
    for _ in $(seq 10); do
        parent=$(xwininfo -tree -id "$id" 2>/dev/null | awk '/Parent window id:/ { print $4 }')
        [ -n "$parent" ] || return 1
        if xwininfo -tree -id "$id" | grep -q 'Parent window id: .*(the root window)'; then
            echo "$id"
            return 0
        fi
        id=$parent
    done
    return 1
}

# Position of window $1's top-level window in the stacking order, counted
# from the top (xwininfo lists the root's children top-most first).
StackPosition() {
    local top
    top=$(TopLevel "$1") || return 1
    xwininfo -root -children | grep -E '^ +0x[0-9a-f]+ ' | awk -v id="$top" '
        $1 == id { print NR; found = 1 } END { exit !found }'
}

# Fails unless window $1 is mapped, viewable and not minimised.
ExpectShownNotMinimised() {
    local id=$1 what=$2
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' \
        || Fail "$what is not viewable (minimised or unmapped)"
    xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_HIDDEN' \
        && Fail "$what is minimised (_NET_WM_STATE_HIDDEN)"
    return 0
}

# The process ids of the program's children, one a line.
ProgramChildren() {
    pgrep -P "$programPid" 2>/dev/null
}

# Waits up to $1 seconds for the program to end after a signal, recording
# how long it took; sets programStatus.
WaitForExitAfterSignal() {
    local seconds=$1 signalled=$2
    WaitForExit "$seconds"
    echo "measured: signal to exit: $(Elapsed "$signalled" "$(Now)") s, status $programStatus"
}

# Fails if any of the given processes still exists.
ExpectProcessesGone() {
    local pid
    for pid in "$@"; do
        kill -0 "$pid" 2>/dev/null && Fail "process $pid (a child of the program) is left behind"
    done
    return 0
}

# Starts Xorg with openbox and checks it is at the desktop mode with
# 800x600 listed.
StartRealDisplay() {
    StartXorgDummy
    StartOpenbox
    [ "$(ScreenSize)" = 1024x768 ] || Fail "the server started at $(ScreenSize), not 1024x768"
    xrandr --current | grep -qE '^ +800x600 ' || Fail "the server offers no 800x600 mode"
}

# ---------------------------------------------------------------------------
# A notice in full screen (the missing snow flake at start-up) stays above
# the scene and answerable, and the window keeps its mode: it is neither
# minimised nor put back to the desktop mode, and draws on afterwards.
Scenario_fullscreen_notice() {
    StartRealDisplay
    local folder sceneId boxId boxAt sceneAt
    folder=$(PrepareRunFolder no-snow)
    rm "$folder/data/snow.jpg"
    StartProgramIn "$folder" SDL_AUDIODRIVER=dummy
    AnswerBox "FullScreen?" Return
    boxId=$(WaitForBox "Error" 20) || Fail "no \"Error\" box for the missing snow flake"
    sceneId=$(WaitForWindow '^Solvinter!$' 5) || Fail "no scene window while the box is up"
    sleep 0.5  # time for the window manager to stack and focus the box
    [ "$(ScreenSize)" = 800x600 ] || Fail "the display left 800x600 ($(ScreenSize)) when the box showed"
    ExpectShownNotMinimised "$sceneId" "the scene window behind the box"
    ExpectShownNotMinimised "$boxId" "the \"Error\" box"
    boxAt=$(StackPosition "$boxId") || Fail "cannot find the box's top-level window"
    sceneAt=$(StackPosition "$sceneId") || Fail "cannot find the scene's top-level window"
    [ "$boxAt" -lt "$sceneAt" ] || Fail "the box is stacked below the full-screen scene (from the top: box $boxAt, scene $sceneAt)"
    echo "measured: while the box is up: screen $(ScreenSize), stacked from the top: box $boxAt, scene $sceneAt"

    # Answered as a user would, by the keyboard focus (XTEST), not by an event
    # sent to the box's window.
    timeout 5 xdotool windowfocus --sync "$boxId" 2>>"$workDir/xdotool.log" \
        || Fail "the box cannot take the keyboard focus"
    sleep 0.5
    [ "$(ScreenSize)" = 800x600 ] || Fail "the display left 800x600 ($(ScreenSize)) when the box took the focus"
    ExpectShownNotMinimised "$sceneId" "the scene window behind the focused box"
    xdotool key Return 2>>"$workDir/xdotool.log"
    for _ in $(seq 40); do
        WindowExists "$boxId" || break
        sleep 0.05
    done
    WindowExists "$boxId" && Fail "the box did not take Return from the keyboard"

    sleep 0.5
    [ "$(ScreenSize)" = 800x600 ] || Fail "the display is at $(ScreenSize) after the box, not 800x600"
    ExpectShownNotMinimised "$sceneId" "the scene window after the box"
    ( WaitForScene "$sceneId" 20 ) || {
        ExpectShownNotMinimised "$sceneId" "the scene window after the box"
        Fail "the scene did not draw after the box (screen $(ScreenSize))"
    }
    WaitForGeometry "$sceneId" "0 0 800 600" 5 \
        || Fail "the scene window is at/size \"$(WindowGeometry "$sceneId")\" after the box"
    HoldKey "$sceneId" Escape
    WaitForExit 10
    ExpectExitStatus 0
    ExpectDesktopRestored "$(Now)"
}

# ---------------------------------------------------------------------------
# A stop signal while a notice is open ends the program within a second with
# 128 + the signal's number: the box and its process gone, the desktop mode
# back. Rows: the start-up question; a load failure in real full screen.
Scenario_signal_during_notice() {
    StartRealDisplay
    local folder children signalled
    folder=$(PrepareRunFolder no-snow)
    rm "$folder/data/snow.jpg"

    # The start-up question, SIGTERM.
    StartProgramIn "$folder" SDL_AUDIODRIVER=dummy
    WaitForBox "FullScreen?" 10 >/dev/null || Fail "no \"FullScreen?\" box appeared"
    sleep 0.3
    children=$(ProgramChildren)
    echo "measured: processes under the program while \"FullScreen?\" is up: $(echo $children)"
    signalled=$(Now)
    kill -TERM "$programPid"
    WaitForExitAfterSignal 1 "$signalled"
    ExpectExitStatus 143
    sleep 0.2
    NamedWindows | grep -qF '"FullScreen?":' && Fail "the \"FullScreen?\" box is left on screen"
    ExpectProcessesGone $children

    # A load failure's box in real full screen, SIGINT.
    StartProgramIn "$folder" SDL_AUDIODRIVER=dummy
    AnswerBox "FullScreen?" Return
    WaitForBox "Error" 20 >/dev/null || Fail "no \"Error\" box for the missing snow flake"
    sleep 0.3
    [ "$(ScreenSize)" = 800x600 ] || Fail "the display is at $(ScreenSize) while the box is up, not 800x600"
    children=$(ProgramChildren)
    signalled=$(Now)
    kill -INT "$programPid"
    WaitForExitAfterSignal 1 "$signalled"
    ExpectExitStatus 130
    ExpectDesktopRestored "$(Now)"
    sleep 0.2
    NamedWindows | grep -qF '"Error":' && Fail "the \"Error\" box is left on screen"
    ExpectProcessesGone $children
}

# ---------------------------------------------------------------------------
# The display lists 800x600 but every mode change fails (a preloaded
# stand-in for such a driver): the program asks the "GL" question as for a
# refused mode, and Yes gives a window while the desktop keeps its mode.
Scenario_listed_mode_not_set() {
    [ -n "${SOLVINTER_REFUSE_CRTC:-}" ] && [ -e "$SOLVINTER_REFUSE_CRTC" ] \
        || Fail "SOLVINTER_REFUSE_CRTC does not name the built refuse_crtc_mode library"
    StartRealDisplay
    local sceneId
    StartProgramIn "$sourceDir" SDL_AUDIODRIVER=dummy LD_PRELOAD="$SOLVINTER_REFUSE_CRTC"
    AnswerBox "FullScreen?" Return
    WaitForBox "GL" 15 >/dev/null \
        || Fail "no \"GL\" question although the display stayed at $(ScreenSize)"
    [ "$(ScreenSize)" = 1024x768 ] || Fail "the display is at $(ScreenSize) with the question up"
    AnswerBox "GL" Return
    sceneId=$(WaitForWindow '^Solvinter!$' 10) || Fail "no scene window after answering Yes"
    WaitForScene "$sceneId" 20
    ExpectSize "$sceneId" 800x600
    [ "$(ScreenSize)" = 1024x768 ] || Fail "the display is at $(ScreenSize) in a window"
    HoldKey "$sceneId" Escape
    WaitForExit 10
    ExpectExitStatus 0
}
