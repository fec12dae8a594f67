# Reliability scenarios of the real program, sourced by run_scenario.sh (its
# helpers and process bookkeeping are used here): notices in full screen,
# stop signals while a notice is open, a listed mode the display cannot set,
# a display with no usable GL driver, the table of bad input files
# (bad_input_table.sh) and a soak of mode switches.

# ---------------------------------------------------------------------------
# Helpers

# Copies the data folder into a run folder of the work directory and prints
# the run folder; the program is started there with StartProgramIn.
PrepareRunFolder() {
    local name=$1 folder="$workDir/$1"
    mkdir -p "$folder" && cp -r "$sourceDir/data" "$folder/" || Fail "could not copy data/ to $folder"
    echo "$folder"
}

# Starts the program in folder $1; further arguments are environment
# settings. $programPrefix (words) goes before the program, e.g. setpriv.
programPrefix=""
StartProgramIn() {
    local folder=$1
    shift
    # shellcheck disable=SC2086 # the prefix is words on purpose
    LaunchIn "$folder" "$@" $programPrefix "$program"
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

# The process ids of every process below the program.
ProgramChildren() {
    # The box is drawn by a process below the program's own child.
    local pending=$programPid found="" pid child
    while [ -n "$pending" ]; do
        set -- $pending
        pending=""
        for pid; do
            for child in $(pgrep -P "$pid" 2>/dev/null); do
                found="$found $child"
                pending="$pending $child"
            done
        done
    done
    echo $found
}

# Waits up to $1 seconds for the program to end after a signal, recording
# how long it took; sets programStatus.
WaitForExitAfterSignal() {
    local seconds=$1 signalled=$2
    WaitForExit "$seconds"
    echo "measured: signal to exit: $(Elapsed "$signalled" "$(Now)") s, status $programStatus"
}

# True once the capture $1 holds a peak above $2. Sets peak.
SoundAbove() {
    peak=$(SoundPeak "$1")
    awk -v p="$peak" -v floor="$2" 'BEGIN { exit !(p > floor) }'
}

# True once the box with this caption has gone from the screen.
NoBoxNamed() { ! NamedWindows | grep -qF "\"$1\":"; }

# True once the box $1 is stacked above the scene window $2.
StackedAbove() {
    local boxAt sceneAt
    boxAt=$(StackPosition "$1") && sceneAt=$(StackPosition "$2") && [ "$boxAt" -lt "$sceneAt" ]
}

# Fails if any of the given processes still exists.
ProcessesGone() {
    local pid
    for pid in "$@"; do
        kill -0 "$pid" 2>/dev/null && return 1
    done
    return 0
}

# The processes below a program that has ended are gone within a second
# (the system reaps them once their parent has gone).
ExpectProcessesGone() {
    PollFor "$(Patient 1)" 20 ProcessesGone "$@" && return 0
    Fail "processes below the program are left behind: $(ps -o pid=,stat=,args= -p "$(echo "$@" | tr ' ' ,)")"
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
    # The window manager stacks and focuses the box a little after it shows.
    PollFor "$(Patient 5)" 10 StackedAbove "$boxId" "$sceneId"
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
    sleep 0.5  # a while to see that nothing leaves the mode
    [ "$(ScreenSize)" = 800x600 ] || Fail "the display left 800x600 ($(ScreenSize)) when the box took the focus"
    ExpectShownNotMinimised "$sceneId" "the scene window behind the focused box"
    xdotool key Return 2>>"$workDir/xdotool.log"
    PollFor "$(Patient 2)" 20 WindowGone "$boxId" || Fail "the box did not take Return from the keyboard"

    sleep 0.5  # a while to see that nothing leaves the mode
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
    children=$(ProgramChildren)
    echo "measured: processes under the program while \"FullScreen?\" is up: $(echo $children)"
    signalled=$(Now)
    kill -TERM "$programPid"
    WaitForExitAfterSignal 1 "$signalled"
    ExpectExitStatus 143
    PollFor "$(Patient 1)" 20 NoBoxNamed "FullScreen?" || Fail "the \"FullScreen?\" box is left on screen"
    ExpectProcessesGone $children

    # A load failure's box in real full screen: SIGINT, and SIGUSR1 for the
    # signals that were not stop signals at first (the rest are in
    # Scenario_stop_signal_table).
    local name
    for name in INT USR1; do
        StartProgramIn "$folder" SDL_AUDIODRIVER=dummy
        AnswerBox "FullScreen?" Return
        WaitForBox "Error" 20 >/dev/null || Fail "no \"Error\" box for the missing snow flake"
        [ "$(ScreenSize)" = 800x600 ] || Fail "the display is at $(ScreenSize) while the box is up, not 800x600"
        children=$(ProgramChildren)
        signalled=$(Now)
        kill -s "$name" "$programPid"
        WaitForExitAfterSignal 1 "$signalled"
        ExpectExitStatus $((128 + $(kill -l "$name")))
        ExpectDesktopRestored "$(Now)"
        PollFor "$(Patient 1)" 20 NoBoxNamed "Error" || Fail "SIG$name: the \"Error\" box is left on screen"
        ExpectProcessesGone $children
    done
}

# ---------------------------------------------------------------------------
# Every other signal that would end the program by default takes the same way
# out as SIGTERM above while "FullScreen?" is open: exit within a second with
# 128 + its number, the box and its process gone. Then SIGPIPE: with no
# display the notices go to stderr, here a pipe whose reader has already
# gone; each write fails and the program still ends as usual, with 0.
stopSignalRows="QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ IO STKFLT PWR RTMIN RTMAX"

Scenario_stop_signal_table() {
    StartXvfb 1024x768
    local name number children signalled ended verdict pid failed=""
    for name in $stopSignalRows; do
        number=$(kill -l "$name") || Fail "this shell knows no signal $name"
        StartProgram SDL_AUDIODRIVER=dummy
        WaitForBox "FullScreen?" 10 >/dev/null || Fail "SIG$name: no \"FullScreen?\" box appeared"
        sleep 0.3
        children=$(ProgramChildren)
        signalled=$(Now)
        kill -s "$name" "$programPid"
        verdict=""
        WaitForProgramEnd 1
        ended=$(Now)
        if [ -n "$programPid" ]; then
            verdict="still running 1 s after the signal"
            StopProcess "$programPid"
        elif [ "$programStatus" != $((128 + number)) ]; then
            verdict="exit status $programStatus, expected $((128 + number))"
        else
            if ! PollFor "$(Patient 1)" 20 NoBoxNamed "FullScreen?"; then
                verdict="the \"FullScreen?\" box is left on screen"
            elif ! PollFor "$(Patient 1)" 20 ProcessesGone $children; then
                verdict="the box's processes are left behind: $children"
            fi
        fi
        programPid=""
        if [ -n "$verdict" ]; then
            echo "SIG$name ($number): FAILED, $verdict"
            failed="$failed $name"
        else
            echo "SIG$name ($number): exit $programStatus after $(Elapsed "$signalled" "$ended") s, box and its process gone"
        fi
        # A failed row's box process goes before the next row looks for a box.
        for pid in $children; do kill -KILL "$pid" 2>/dev/null; done
        PollFor 2 20 eval '! NamedWindows | grep -qF "\"FullScreen?\":"'
    done

    local pipeWriter status
    exec {pipeWriter}> >(exec true)
    wait $!  # the reader is gone before the program starts
    (cd "$sourceDir" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$program") \
        >&"$pipeWriter" 2>&"$pipeWriter" </dev/null
    status=$?
    exec {pipeWriter}>&-
    echo "SIGPIPE: no display, output to a pipe with no reader: exit $status"
    [ "$status" = 0 ] || failed="$failed PIPE"
    [ -z "$failed" ] || Fail "rows failed:$failed"
}

# ---------------------------------------------------------------------------
# No usable GL driver (the driver folder points nowhere, so the first GL
# context the window's creation tries is refused with an X error): the
# opening's "ERROR" notice, the program ends with 0 once it is answered, and
# no X error reaches the user in Xlib's words.
Scenario_no_gl_driver() {
    StartXvfb 1024x768
    StartProgram SDL_AUDIODRIVER=dummy LIBGL_DRIVERS_PATH=/nonexistent
    AnswerBox "FullScreen?" Escape
    WaitForBox "ERROR" 15 >/dev/null || Fail "no \"ERROR\" box for the missing GL driver"
    AnswerBox "ERROR" Return
    WaitForExit 10
    ExpectExitStatus 0
    grep -qF "X Error of failed request" "$workDir/program.stderr" \
        && Fail "an X error reached Xlib's default handler"
    NamedWindows | grep -qF '"Solvinter!":' && Fail "a scene window is left on screen"
    return 0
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

# ---------------------------------------------------------------------------
# Bad input files (bad_input_table.sh): for each row, the boxes the user sees,
# whether the music plays, that the scene runs, and exit status 0 on Escape.

# Waits up to $2 seconds for the scene in window $1 to move: two screenshots
# a quarter second apart differ, twice in a row (the loading bar stands still
# between its steps).
WaitForAnimation() {
    local id=$1 seconds=$2 deadline streak=0 change
    deadline=$(DeadlineIn "$(Patient "$seconds")")
    while BeforeDeadline "$deadline"; do
        kill -0 "$programPid" 2>/dev/null || Fail "the program ended before its scene ran"
        if import -window "$id" "$workDir/a.png" 2>/dev/null && sleep 0.25 &&
            import -window "$id" "$workDir/b.png" 2>/dev/null; then
            change=$(convert "$workDir/a.png" "$workDir/b.png" -compose difference -composite \
                -format '%[fx:mean]' info: 2>/dev/null)
            if awk -v c="${change:-0}" 'BEGIN { exit !(c > 0.0005) }'; then
                streak=$((streak + 1))
                [ "$streak" -ge 2 ] && return 0
            else
                streak=0
            fi
        fi
        sleep 0.2
    done
    Fail "the scene did not move within $seconds s"
}

# The peak level (0 to 1) of what SDL's disk audio driver wrote.
SoundPeak() {
    [ -s "$1" ] || { echo 0; return; }
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 |
        awk '/^Maximum amplitude/ { print $3; found = 1 } END { if (!found) print 0 }'
}

Trim() {
    local text=$1
    text=${text#"${text%%[![:space:]]*}"}
    echo "${text%"${text##*[![:space:]]}"}"
}

RunBadInputRow() {
    local name=$1 file=$2 make=$3 boxes=$4 sound=$5 folder caption sceneId peak
    folder=$(PrepareRunFolder "row-$name")
    chmod 1777 "$folder"
    "$make" "$folder/data/$file" || Fail "row $name: $make could not make data/$file"
    programPrefix=""
    if [ "$make" = MakeUnreadable ] && [ "$(id -u)" = 0 ]; then
        # Root reads every file: the row runs the program as nobody instead.
        programPrefix="setpriv --reuid=65534 --regid=65534 --clear-groups"
        chmod -R o+rX "$folder/data"
        chmod 000 "$folder/data/$file"
    fi
    StartProgramIn "$folder" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$folder/sound.raw"
    AnswerBox "FullScreen?" Escape
    if [ "$boxes" != "-" ]; then
        IFS=',' read -r -a captions <<<"$boxes"
        for caption in "${captions[@]}"; do
            AnswerBox "$(Trim "$caption")" Return
        done
    fi
    sceneId=$(WaitForWindow '^Solvinter!$' 20) || Fail "row $name: no scene window"
    WaitForAnimation "$sceneId" 40
    NamedWindows | grep -qE '"(Error|ERROR|GL|SHUTDOWN ERROR)":' \
        && Fail "row $name: a box that the row does not expect"
    case $sound in
    playing)
        PollWhileRunning "$(Patient 5)" 5 SoundAbove "$folder/sound.raw" 0.01 ||
            Fail "row $name: silent (peak $peak), expected the music" ;;
    silent)
        sleep 1.5  # the music would play a while into the capture
        peak=$(SoundPeak "$folder/sound.raw")
        awk -v p="$peak" 'BEGIN { exit !(p < 0.0001) }' || Fail "row $name: sound (peak $peak), expected silence" ;;
    esac
    HoldKey "$sceneId" Escape
    WaitForExit 15
    ExpectExitStatus 0
    echo "row $name: data/$file $make -> boxes [$boxes], $sound (peak $peak), scene ran, exit 0"
}

Scenario_bad_input() {
    . "$sourceDir/tests/e2e/bad_input_table.sh"
    command -v sox >/dev/null || Fail "sox is not installed"
    StartXvfb 1024x768
    chmod 755 "$workDir"
    local name file make boxes sound branch ran=0 notRun=0 failed=""
    while IFS='|' read -r name file make boxes sound branch; do
        name=$(Trim "$name")
        [ -n "$name" ] || continue
        branch=$(Trim "$branch")
        # SOLVINTER_ROWS="name ..." runs only the rows named there.
        if [ -n "${SOLVINTER_ROWS:-}" ] && [[ " $SOLVINTER_ROWS " != *" $name "* ]]; then
            continue
        fi
        if [ "$branch" != "-" ] && [ "${SOLVINTER_ALL_ROWS:-}" != 1 ]; then
            echo "row $name: not run, mended on branch $branch (SOLVINTER_ALL_ROWS=1 runs it)"
            notRun=$((notRun + 1))
            continue
        fi
        # Each row in a subshell of its own, so that one failing row stops
        # its own program and the others still run.
        if ! (
            trap 'StopProcess "$programPid"' EXIT
            RunBadInputRow "$name" "$(Trim "$file")" "$(Trim "$make")" "$(Trim "$boxes")" \
                "$(Trim "$sound")"
        ); then
            echo "row $name: FAILED (see the line above)"
            failed="$failed $name"
        fi
        ran=$((ran + 1))
    done <<<"$badInputRows"
    echo "measured: $ran rows run, $notRun not run"
    [ -z "$failed" ] || Fail "rows failed:$failed"
}

# ---------------------------------------------------------------------------
# Soak of the real program: 50 Enter switches between real full screen
# (800x600 on the Xorg dummy server) and a window. Resident memory, open
# descriptors and threads are read from /proc after switch 10 and switch 50
# (both in full screen) and must stay within the bounds below; every switch
# must show the scene in the right mode, and the desktop mode must come back.
soakSwitches=50
soakWarmUp=10
soakResidentBoundKib=16384
soakDescriptorBound=0
soakThreadBound=0

# "resident KiB, descriptors, threads" of the program.
ProgramHoldings() {
    local resident threads descriptors
    resident=$(awk '/^VmRSS:/ { print $2 }' "/proc/$programPid/status")
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$programPid/status")
    descriptors=$(ls "/proc/$programPid/fd" | wc -l)
    echo "$resident $descriptors $threads"
}

# A display that refuses new clients for a while, as a busy desktop can (it
# has as many as it takes): the start-up question's box fails there at
# first, is tried again and shows once the display takes clients again, and
# its answer counts; nothing reaches standard error. Then the same display
# refusing clients for good: the question goes to standard error with the
# reason, it keeps its default answer (full screen), and the program, with no
# display for its window, ends by itself, never waiting on its standard
# input (a pipe that nobody writes to or closes).
HoldDisplayFull() {
    rm -f "$workDir/held" "$workDir/release"
    python3 "$sourceDir/tests/e2e/hold_x_connections.py" "$workDir/held" "$workDir/release" \
        2>"$workDir/holder.log" &
    holderPid=$!
    PollFor 10 20 test -s "$workDir/held" || Fail "the display's connections were not taken"
    echo "measured: connections held to fill the display: $(cat "$workDir/held")"
}

ReleaseDisplay() {
    touch "$workDir/release"
    PollFor 10 20 ProcessGone "$holderPid" || Fail "the holder of the display's connections did not end"
}

Scenario_busy_display() {
    holderPid=""
    stopAtExit+=(holderPid)
    StartXvfb 1024x768 -maxclients 64
    HoldDisplayFull
    StartProgram SDL_AUDIODRIVER=dummy
    # The box's first attempts meet the full display.
    PollWhileRunning 5 20 StageCountAbove question 0 || Fail "the program did not ask its question"
    sleep 1
    ProgramEnded && Fail "the program ended while the display was full"
    ReleaseDisplay
    AnswerBox "FullScreen?" Escape
    WaitForWindow '^Solvinter!$' 10 >/dev/null || Fail "no \"Solvinter!\" window after answering No"
    grep -q "FullScreen?" "$workDir/program.stderr" && Fail "the question reached stderr: $(cat "$workDir/program.stderr")"
    StopProcess "$programPid"

    HoldDisplayFull
    local started
    mkfifo "$workDir/stdin"
    exec 7<>"$workDir/stdin"
    started=$(Now)
    programStdin="$workDir/stdin" StartProgram SDL_AUDIODRIVER=dummy
    WaitForExit 20
    echo "measured: ran for $(Elapsed "$started" "$(Now)") s on a display that refused it"
    exec 7>&-
    ReleaseDisplay
    ExpectExitStatus 0
    grep -q "^solvinter: the display did not show a notice" "$workDir/program.stderr" \
        || Fail "stderr does not say that the display did not show the box: $(cat "$workDir/program.stderr")"
    grep -qF "FullScreen?: Fullscreen?" "$workDir/program.stderr" \
        || Fail "the start-up question did not reach stderr"
}

Scenario_soak_sdl() {
    StartRealDisplay
    local sceneId newId switch expected warm end started
    StartInRealFullScreen
    started=$(Now)
    read -r -a before <<<"$(ProgramHoldings)"
    echo "measured: soak at start: resident ${before[0]} KiB, descriptors ${before[1]}, threads ${before[2]}"
    for switch in $(seq "$soakSwitches"); do
        HoldKey "$sceneId" Return
        newId=$(WaitForWindow '^Solvinter!$' 20 "$sceneId") || Fail "no new scene window after switch $switch"
        sceneId=$newId
        WaitForAnimation "$sceneId" 40
        if [ $((switch % 2)) = 0 ]; then expected=800x600; else expected=1024x768; fi
        [ "$(ScreenSize)" = "$expected" ] || Fail "after switch $switch the display is at $(ScreenSize), not $expected"
        if [ "$switch" = "$soakWarmUp" ]; then
            warm=$(ProgramHoldings)
        fi
    done
    end=$(ProgramHoldings)
    read -r -a warmFigures <<<"$warm"
    read -r -a endFigures <<<"$end"
    echo "measured: soak of $soakSwitches switches took $(Elapsed "$started" "$(Now)") s"
    echo "measured: soak after switch $soakWarmUp: resident ${warmFigures[0]} KiB, descriptors ${warmFigures[1]}, threads ${warmFigures[2]}"
    echo "measured: soak after switch $soakSwitches: resident ${endFigures[0]} KiB, descriptors ${endFigures[1]}, threads ${endFigures[2]}"
    [ $((endFigures[0] - warmFigures[0])) -le "$soakResidentBoundKib" ] \
        || Fail "resident memory grew by $((endFigures[0] - warmFigures[0])) KiB (bound $soakResidentBoundKib)"
    [ $((endFigures[1] - warmFigures[1])) -le "$soakDescriptorBound" ] \
        || Fail "open descriptors grew by $((endFigures[1] - warmFigures[1])) (bound $soakDescriptorBound)"
    [ $((endFigures[2] - warmFigures[2])) -le "$soakThreadBound" ] \
        || Fail "threads grew by $((endFigures[2] - warmFigures[2])) (bound $soakThreadBound)"
    HoldKey "$sceneId" Escape
    WaitForExit 10
    ExpectExitStatus 0
    ExpectDesktopRestored "$(Now)"
}
