# shellcheck shell=bash
# The driver of the tests that run the program on an X server of their own
# (tests/e2e, tests/wine, tests/package): X servers on a display they pick
# themselves, the window manager, the program and its stage log, windows and
# message boxes found by name, keys held until the program has taken them,
# screenshots of the scene, Wine prefixes, and stopping all of it at exit.
# Every wait is a wall-clock deadline. Sourced, not run:
#   source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"
#
# The sourcing script sets
#   workDir        its scratch folder (server output, the program's output and
#                  stage log go there)
#   scenario       optional: the scenario's name, where a script runs several
#   hiddenWindows  optional: a regular expression for the window lines that
#                  NamedWindows leaves out
#   keyRoute       optional: "focus" (default: the window takes the keyboard
#                  focus and keys go through XTEST, as a user's would) or
#                  "window" (keys are sent to the window itself; Wine's
#                  windows take them without the focus)
#   boxText        optional: box_text.exe, which reads a Wine box's words
# and may define ReportMore (more diagnostics for Fail) and CleanUpMore (run
# at exit while the display is still up, such as wineserver -k).

# The run's state, which the helpers and the script share.
display=""        # the display in use, ":N", once a server answers
xvfbPid=""        # the X server started here (Xvfb)
xorgPid=""        # the X server started here (Xorg with the dummy driver)
openboxPid=""     # the window manager started here
programPid=""     # the program under test while it runs
programStatus=""  # the program's exit status once it has ended
stageLog=""       # the program's stage log (SOLVINTER_STAGE_LOG), once started

# ---------------------------------------------------------------------------
# The end of a run

# Has Cleanup run at the script's exit, however it ends; a signal ends the
# script with status 2. The arguments name the variables that hold the ids
# of further processes to stop first, in order: names, not ids, as the ids
# change while the run goes on.
CleanUpAtExit() {
    stopAtExit=("$@")
    trap Cleanup EXIT
    trap 'exit 2' INT TERM HUP
}

# Stops the program and those processes, runs CleanUpMore if the script has
# one, stops the window manager and the X server and removes the scratch
# folder.
Cleanup() {
    local name
    StopProcess "$programPid"
    for name in "${stopAtExit[@]}"; do
        StopProcess "${!name}"
    done
    if declare -F CleanUpMore >/dev/null; then CleanUpMore; fi
    StopProcess "$openboxPid"
    StopProcess "$xorgPid"
    StopProcess "$xvfbPid"
    [ -z "$workDir" ] || rm -rf "$workDir"
}

# Ends the run as skipped: the tests' SKIP_RETURN_CODE is 77.
Skip() {
    echo "SKIP${scenario:+ [$scenario]}: $*"
    exit 77
}

# Ends the run as failed, with what there is to see: the windows, the
# script's own diagnostics (ReportMore), the program's state and output.
Fail() {
    echo "FAIL${scenario:+ [$scenario]}: $*"
    ReportWindows
    if declare -F ReportMore >/dev/null; then ReportMore; fi
    ReportProgram
    exit 1
}

# For a failure report: the named windows on the display, once there is one.
ReportWindows() {
    [ -n "$display" ] || return 0
    echo "--- named windows on $display:"
    NamedWindows
}

ReportProgram() {
    local stream
    if [ -n "$programPid" ] && kill -0 "$programPid" 2>/dev/null; then
        echo "--- program still running (pid $programPid)"
    elif [ -n "$programPid" ]; then
        wait "$programPid"
        echo "--- program exit status: $?"
        programPid=""
    elif [ -n "$programStatus" ]; then
        echo "--- program exit status: $programStatus"
    fi
    [ -n "$workDir" ] || return 0
    for stream in stdout stderr; do
        if [ -s "$workDir/program.$stream" ]; then
            echo "--- program $stream:"
            tail -n 40 "$workDir/program.$stream"
        fi
    done
    if [ -s "$stageLog" ]; then
        echo "--- last stages:"
        tail -n 5 "$stageLog"
    fi
}

# ---------------------------------------------------------------------------
# Processes and time

# Stops a process started here: TERM, two seconds' grace, then KILL. A
# process that has ended already is only reaped: its id may belong to
# another process by now.
StopProcess() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    kill -TERM "$pid" 2>/dev/null
    PollFor 2 10 ProcessGone "$pid"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

ProcessGone() { ! kill -0 "$1" 2>/dev/null; }

# The wall clock in seconds, and the seconds between two readings.
Now() { echo "$EPOCHREALTIME"; }
Elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# The wall clock in microseconds, and that reading $1 seconds from now.
NowMicros() { echo "${EPOCHREALTIME/./}"; }
DeadlineIn() { awk -v n="$(NowMicros)" -v s="$1" 'BEGIN { printf "%.0f", n + s * 1e6 }'; }
BeforeDeadline() { [ "$(NowMicros)" -lt "$1" ]; }

# PollFor SECONDS PER_SECOND COMMAND...: runs the command that many times a
# second until it succeeds; returns 1 once SECONDS have passed on the wall
# clock (a slow command does not stretch the wait).
PollFor() { Poll "" "$@"; }

# The same, but gives up as soon as the program has ended after a try: a
# window or a scene it will never show is not waited for.
PollWhileRunning() { Poll "${programPid:-none}" "$@"; }

# The same, but gives up as soon as the process $1 has ended.
PollWhileAlive() { Poll "$@"; }

Poll() {
    local watched=$1 deadline pause
    deadline=$(DeadlineIn "$2")
    pause=$(awk -v r="$3" 'BEGIN { print 1 / r }')
    shift 3
    while :; do
        "$@" && return 0
        BeforeDeadline "$deadline" || return 1
        [ -z "$watched" ] || kill -0 "$watched" 2>/dev/null || return 1
        sleep "$pause"
    done
}

# The waits for something to show (a server, a window, a box, the scene, a
# key taken) last SOLVINTER_WAIT_SCALE times their nominal seconds on the
# wall clock (3 unless set): a loaded machine slows the program, Wine and the
# X server alike (Wine's first box has taken 40 s on a busy machine), and
# such a wait costs time only when the test fails. Deadlines that are
# themselves what a test checks (an exit, a mode restored) are exact.
Patient() { awk -v s="$1" -v k="${SOLVINTER_WAIT_SCALE:-3}" 'BEGIN { print s * k }'; }

ProgramEnded() { [ -z "$programPid" ] || ! kill -0 "$programPid" 2>/dev/null; }

# Waits up to $1 seconds for the program to end; sets programStatus. Returns
# 1, leaving it running, if it has not ended by then.
WaitForProgramEnd() {
    PollFor "$1" 10 ProgramEnded
    ProgramEnded || return 1
    [ -n "$programPid" ] || return 0
    wait "$programPid"
    programStatus=$?
    programPid=""
}

WaitForExit() {
    WaitForProgramEnd "$1" || Fail "program still running after $1 s"
}

ExpectExitStatus() {
    [ "$programStatus" = "$1" ] || Fail "exit status $programStatus, expected $1"
}

# ---------------------------------------------------------------------------
# X servers: each picks a free display itself (-displayfd) and writes its
# number once it takes connections; no number is guessed here.

# Waits up to $2 seconds for the server with process id $1 to write its
# display number to $workDir/display; makes that display the one to use.
WaitForDisplayNumber() {
    local pid=$1
    PollWhileAlive "$pid" "$(Patient "$2")" 20 DisplayNumberWritten || return 1
    display=":$(head -n 1 "$workDir/display")"
    export DISPLAY=$display
    # No auto-repeat: a key held while a busy program is slow to take it
    # must count once (a repeated Enter would switch the mode again).
    xset r off 2>/dev/null
    return 0
}

DisplayNumberWritten() { grep -qE '^[0-9]+$' "$workDir/display" 2>/dev/null; }

# Starts an Xvfb of size $1 (WIDTHxHEIGHT); fails when it does not come up
# within 10 s ($workDir/xvfb.log holds its output).
StartXvfb() {
    # -br: a plain black root, so a screenshot of an empty screen is one colour.
    # Arguments after the screen size go to Xvfb.
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -br -noreset "${@:2}" \
        3>"$workDir/display" >"$workDir/xvfb.log" 2>&1 &
    xvfbPid=$!
    WaitForDisplayNumber "$xvfbPid" 10 && return 0
    cat "$workDir/xvfb.log" 2>/dev/null
    Fail "Xvfb did not start"
}

# Starts a real Xorg server with the configuration $1 (the dummy video
# driver). Xvfb has a single mode, so this is the only way to see the
# program change the mode and give it back. A machine where Xorg cannot run
# at all skips the scenario.
StartXorg() {
    local config=$1 log="$workDir/xorg.log"
    command -v Xorg >/dev/null || Skip "Xorg is not installed (xserver-xorg-core)"
    Xorg -displayfd 3 -noreset -nolisten tcp -config "$config" -logfile "$log" \
        3>"$workDir/display" >"$workDir/xorg.out" 2>&1 </dev/null &
    xorgPid=$!
    WaitForDisplayNumber "$xorgPid" 10 && return 0
    StopProcess "$xorgPid"
    xorgPid=""
    echo "--- Xorg output:"
    tail -n 20 "$workDir/xorg.out"
    grep -E '\((EE|WW)\)' "$log" 2>/dev/null | tail -n 20
    Skip "Xorg with the dummy video driver did not start"
}

StartOpenbox() {
    openbox --sm-disable >"$workDir/openbox.log" 2>&1 &
    openboxPid=$!
    PollWhileAlive "$openboxPid" "$(Patient 5)" 10 WindowManagerRunning && return 0
    cat "$workDir/openbox.log"
    Fail "openbox did not come up"
}

WindowManagerRunning() { wmctrl -m >/dev/null 2>&1; }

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

# Waits up to $2 seconds for the screen to have the size $1.
WaitForScreenSize() {
    PollFor "$2" 20 ScreenSizeIs "$1"
}

# ---------------------------------------------------------------------------
# The program

# LaunchIn FOLDER [NAME=VALUE...] COMMAND [ARGUMENTS...]: starts the command
# in FOLDER with those settings (as env takes them) and a stage log of its
# own; its output goes to $workDir/program.stdout and program.stderr. The
# program names its log as $programStageLog says when set (Wine: a Windows
# path), else as its Unix path. Its standard input is $programStdin when set,
# else /dev/null.
LaunchIn() {
    local folder=$1
    shift
    stageLog="$workDir/stage.log"
    : >"$stageLog"
    chmod 666 "$stageLog"  # a program run as another user logs too
    (cd "$folder" && exec env SOLVINTER_STAGE_LOG="${programStageLog:-$stageLog}" "$@") \
        >"$workDir/program.stdout" 2>"$workDir/program.stderr" <"${programStdin:-/dev/null}" &
    programPid=$!
    programStatus=""
}

# How many times the stage log names the stage $1 (the Windows program
# ends its lines with CR LF).
StageCount() {
    local count
    count=$(grep -cE " $1"$'\r'"?\$" "$stageLog" 2>/dev/null)
    echo "${count:-0}"
}

StageCountAbove() { [ "$(StageCount "$1")" -gt "$2" ]; }

# ---------------------------------------------------------------------------
# Windows

# The named windows on the display, a line each: '  0xID "name": ...'.
NamedWindows() {
    [ -n "$display" ] && DISPLAY=$display xwininfo -root -tree 2>/dev/null |
        grep -E '^ +0x[0-9a-f]+ "' | grep -vE "${hiddenWindows:-^$}"
}

# Prints the id of the first window named exactly $1; fails when there is
# none.
NamedWindowId() {
    NamedWindows | grep -F "\"$1\":" | awk 'NR == 1 { print $1; found = 1 } END { exit !found }'
}

WindowExists() { xwininfo -id "$1" >/dev/null 2>&1; }
WindowGone() { ! WindowExists "$1"; }
Viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Prints the id of the first window, mapped or not (or only mapped ones when
# $3 is "visible"), whose title matches the regular expression $1 (anchor
# it) other than the id $2; fails when there is none.
WindowIdOtherThan() {
    local only=()
    [ "${3:-}" != visible ] || only=(--onlyvisible)
    xdotool search "${only[@]}" --name "$1" 2>/dev/null |
        awk -v other="${2:-}" '$1 != other { print $1; found = 1; exit } END { exit !found }'
}

VisibleWindowId() { WindowIdOtherThan "$1" "" visible; }

# Prints the id of the first window whose title matches the regular
# expression $1 once there is one; fails after $2 seconds (10 unless given).
# An id in $3 is not taken. WaitForVisibleWindow takes mapped windows only.
WaitForWindow() {
    PollWhileRunning "$(Patient "${2:-10}")" 20 WindowIdOtherThan "$1" "${3:-}"
}

WaitForVisibleWindow() {
    PollWhileRunning "$(Patient "${2:-10}")" 20 WindowIdOtherThan "$1" "${3:-}" visible
}

# Prints "x y width height" of a window on the screen.
WindowGeometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

GeometryIs() { [ "$(WindowGeometry "$1" 2>/dev/null)" = "$2" ]; }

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

# The window manager puts a full-screen window in place a little after the
# program maps it: waits up to $3 seconds for window $1 to be at/size $2.
WaitForGeometry() {
    PollFor "$3" 20 GeometryIs "$1" "$2"
}

# ---------------------------------------------------------------------------
# Message boxes: SDL's and Wine's are X windows named by their caption
# (xdotool's search misses SDL's; the window tree lists both).

# Prints the id of a viewable window named exactly $1; fails when there is
# none.
BoxId() {
    local id
    for id in $(NamedWindows | grep -F "\"$1\":" | awk '{ print $1 }'); do
        Viewable "$id" && { echo "$id"; return 0; }
    done
    return 1
}

# Prints the id of the box with this caption once it shows; fails after $2
# seconds (10 unless given).
WaitForBox() {
    PollWhileRunning "$(Patient "${2:-10}")" 20 BoxId "$1"
}

# True once window $1 no longer shows the box captioned $2: destroyed,
# unmapped, or (SDL shows each box from a short-lived X client of its own)
# its id taken by a window of another name.
BoxGone() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 0
    grep -qF "\"$2\"" <<<"$info" && grep -q 'IsViewable' <<<"$info" && return 1
    return 0
}

# Every visible box of a Wine program's desktop, a line each:
# "caption|text|buttons" (X shows only the caption; box_text.exe reads the
# rest in the program's prefix). Boxes on a virtual desktop are not seen.
ReadBoxes() {
    [ -n "${boxText:-}" ] || return 1
    wine "$boxText" 2>/dev/null | tr -d '\r'
}

BoxesRead() { ReadBoxes | grep -qF "$1"; }

# AnswerBox CAPTION [WORDS] KEY: waits for the box, checks its words when
# given (the start of its ReadBoxes line) and presses the key, again if the
# box is still there after a while: a box that is still being mapped or
# taken over by the window manager can miss a key; the box belongs to SDL
# or Windows, not to the program, so a second press is never taken twice.
AnswerBox() {
    local caption=$1 words="" key id attempt
    if [ $# -ge 3 ]; then words=$2 key=$3; else key=$2; fi
    id=$(WaitForBox "$caption" 15) || Fail "no \"$caption\" box appeared"
    if [ -n "$words" ]; then
        PollFor "$(Patient 5)" 10 BoxesRead "$words" ||
            Fail "the \"$caption\" box does not read \"$words\" (boxes: $(ReadBoxes | tr '\n' ' '))"
    fi
    for attempt in 1 2 3; do
        # Message boxes act on a plain key press. Without a window manager
        # xdotool warns about the focus; keep that out of the output.
        xdotool key --window "$id" "$key" 2>>"$workDir/xdotool.log"
        if PollFor "$(Patient 4)" 20 BoxGone "$id" "$caption"; then
            [ "$attempt" = 1 ] || echo "note: the \"$caption\" box took $attempt presses of $key"
            return 0
        fi
    done
    Fail "the \"$caption\" box did not go away after 3 presses of $key"
}

# ---------------------------------------------------------------------------
# Keys to the program's window

# The stage the program logs when it acts on a key; "exit" for a key that
# ends it.
KeyStage() {
    case $1 in
    Return) echo enter ;;
    f | F) echo fps ;;
    Escape) echo exit ;;
    *) return 1 ;;
    esac
}

# True once the program shows it has taken the key: a new line of the stage
# $2 past $3 lines, or for "exit" the window ($1) or the program gone.
KeyTaken() {
    local id=$1 stage=$2 before=$3
    if [ "$stage" = exit ]; then
        ProgramEnded || ! WindowExists "$id"
    else
        StageCountAbove "$stage" "$before" || ProgramEnded
    fi
}

# HoldKey WINDOW KEY: holds the key down on the window until the program has
# acted on it (its stage log or its end shows it), for up to 10 s. A key
# pressed and released with no frame in between is never acted on, and one
# still held when the next window takes the focus is seen there again. The
# release always goes through XTEST too, so it reaches the server even when
# the window is gone by then (Escape, Enter): a key left down would go on
# into whatever comes next.
HoldKey() {
    local id=$1 key=$2 stage before log="$workDir/xdotool.log"
    stage=$(KeyStage "$key") || Fail "no stage shows that the program took $key"
    before=$(StageCount "$stage")
    if [ "${keyRoute:-focus}" = window ]; then
        xdotool keydown --window "$id" "$key" 2>>"$log" || Fail "xdotool could not press $key"
    else
        timeout 5 xdotool windowfocus --sync "$id" 2>>"$log" \
            || Fail "could not give window $id the keyboard focus"
        xdotool keydown "$key" 2>>"$log" || Fail "xdotool could not press $key"
    fi
    PollFor "$(Patient 10)" 50 KeyTaken "$id" "$stage" "$before"
    local taken=$?
    [ "${keyRoute:-focus}" != window ] || xdotool keyup --window "$id" "$key" 2>>"$log"
    xdotool keyup "$key" 2>>"$log"
    [ "$taken" = 0 ] || Fail "the program did not take $key on window $id within $(Patient 10) s"
}

# ---------------------------------------------------------------------------
# Screenshots and the scene

# A screenshot of one window (or "root"); gives up after 10 s (ImageMagick's
# import can hang on a window that is destroyed while it reads it).
Shot() {
    timeout 10 import -window "$1" "$2" 2>/dev/null
}

# True when the screenshot $1 shows the scene: the loading bar before it is
# a plain blue screen (pixel spread under 0.1), the scene's picture spreads
# about 0.25. Sets spread.
ShowsScene() {
    spread=$(convert "$1" -format '%[fx:standard_deviation]' info:)
    awk -v s="$spread" 'BEGIN { exit !(s > 0.15) }'
}

ShotShowsScene() {
    Shot "$1" "$2" && ShowsScene "$2"
}

# WaitForScene WINDOW [SECONDS] [SHOT], the last two in either order: waits
# until the scene replaces the loading bar in the window and leaves that
# screenshot in SHOT ($workDir/scene.png unless given). Keys pressed before
# that are drained during start-up without a frame between down and up.
# Fails after SECONDS (unless given: $sceneWait, else 20).
WaitForScene() {
    local id=$1 seconds=${sceneWait:-20} shot="$workDir/scene.png" argument started
    shift
    for argument in "$@"; do
        if [[ $argument =~ ^[0-9]+$ ]]; then seconds=$argument; else shot=$argument; fi
    done
    started=$(Now)
    spread=""
    seconds=$(Patient "$seconds")
    PollWhileRunning "$seconds" 5 ShotShowsScene "$id" "$shot" ||
        Fail "the scene did not show in window $id within $seconds s (last pixel spread ${spread:-none})"
    echo "measured: window shown to scene drawn: about $(Elapsed "$started" "$(Now)") s"
}

# ---------------------------------------------------------------------------
# Wine

# Uses the prefix folder $1 for every wine call that follows, quietly and
# without the Mono and Gecko installers.
UseWinePrefix() {
    export WINEPREFIX=$1
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Makes the prefix, and waits for its server to finish (the first start is
# 10 s slower otherwise). Run it with a HOME of the test's own: with the
# real one wineboot writes menu entries there.
MakeWinePrefix() {
    local started attempt status=0
    started=$(Now)
    # wineboot has been seen to fail at once, saying nothing, on a prefix
    # made just after the last one at that path was removed (once in fifteen
    # remakes): one more try on an emptied folder, the old server gone.
    for attempt in 1 2; do
        wineboot -i >"$workDir/wineboot.log" 2>&1 && { status=0; break; }
        status=$?
        echo "note: wineboot failed (status $status, try $attempt)"
        cat "$workDir/wineboot.log"
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
        rm -rf "$WINEPREFIX"
    done
    [ "$status" = 0 ] || Fail "wineboot failed twice"
    wineserver -w
    echo "measured: fresh Wine prefix in $(Elapsed "$started" "$(Now)") s"
}

# Stops the prefix's own server and the Windows processes it runs.
StopWineServer() {
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    return 0
}

# ALSA's default device for Wine's sound driver, in $HOME: a null sink (with
# "capture" also written to $workDir/played.raw), or none at all, as on a
# machine without a card.
UseSoundDevice() {
    case $1 in
    null) echo 'pcm.!default { type null }' >"$HOME/.asoundrc" ;;
    capture)
        cat >"$HOME/.asoundrc" <<EOF
pcm.!default { type file slave.pcm "null" file "$workDir/played.raw" format "raw" }
EOF
        ;;
    none) rm -f "$HOME/.asoundrc" ;;
    esac
}
