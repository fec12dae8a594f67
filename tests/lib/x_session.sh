# X session helpers for the test scripts that run the program on an X server
# of their own (tests/e2e, tests/wine, tests/package): stopping what they
# started, and all of it at exit; timing; starting Xvfb; finding windows;
# waiting for the program's scene and for its end. Sourced, not run:
#   source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"
#
# The sourcing script defines Fail MESSAGE, which prints that script's own
# diagnostics and exits 1, and sets
#   workDir        its scratch folder (Xvfb's output goes there)
#   scenario       optional: the scenario's name, where a script runs several
#   hiddenWindows  optional: a regular expression for the window lines that
#                  NamedWindows leaves out

# The run's state, which the helpers and the script share.
display=""        # the display in use, ":N", once a server answers
xvfbPid=""        # the Xvfb started here
programPid=""     # the program under test while it runs
programStatus=""  # the program's exit status once it has ended

# ---------------------------------------------------------------------------
# The end of a run

# Has Cleanup run at the script's exit, however it ends; a signal ends the
# script with status 2. The arguments name the variables that hold the ids
# of the processes to stop, in the order to stop them: names, not ids, as
# the ids change while the run goes on.
CleanUpAtExit() {
    stopAtExit=("$@")
    trap Cleanup EXIT
    trap 'exit 2' INT TERM HUP
}

# Stops those processes, runs the script's CleanUpMore if it has one (such
# as wineserver -k, while the display is still up), stops the Xvfb and
# removes the scratch folder.
Cleanup() {
    local name
    for name in "${stopAtExit[@]}"; do
        StopProcess "${!name}"
    done
    if declare -F CleanUpMore >/dev/null; then CleanUpMore; fi
    StopProcess "$xvfbPid"
    rm -rf "$workDir"
}

# Ends the run as skipped: the tests' SKIP_RETURN_CODE is 77.
Skip() {
    echo "SKIP${scenario:+ [$scenario]}: $*"
    exit 77
}

# For a failure report: the named windows on the display, once there is one.
ReportWindows() {
    [ -n "$display" ] || return 0
    echo "--- named windows on $display:"
    NamedWindows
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
    for _ in $(seq 20); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

Now() { date +%s.%N; }
Elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# PollFor SECONDS PER_SECOND COMMAND...: runs the command that many times a
# second until it succeeds; returns 1 when the time is up.
PollFor() { Poll "" "$@"; }

# The same, but gives up as soon as the program has ended after a try: a
# window or a scene it will never show is not waited for.
PollWhileRunning() { Poll while-running "$@"; }

Poll() {
    local mode=$1 tries pause
    read -r tries pause < <(awk -v s="$2" -v r="$3" 'BEGIN { print int(s * r), 1 / r }')
    shift 3
    for _ in $(seq "$tries"); do
        "$@" && return 0
        [ "$mode" != while-running ] || kill -0 "$programPid" 2>/dev/null || return 1
        sleep "$pause"
    done
    return 1
}

ProgramEnded() { ! kill -0 "$programPid" 2>/dev/null; }

# Waits up to $1 seconds for the program to end; sets programStatus. Returns
# 1, leaving it running, if it has not ended by then.
WaitForProgramEnd() {
    PollFor "$1" 10 ProgramEnded
    ProgramEnded || return 1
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
# X servers

# True when display :$1 is taken: by a server's lock file or its socket.
DisplayInUse() {
    [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ]
}

# Waits up to tries tenths of a second for the X server with this process id
# to answer on display :number; on success makes it the display to use.
WaitForServer() {
    local pid=$1 number=$2 tries=$3
    for _ in $(seq "$tries"); do
        kill -0 "$pid" 2>/dev/null || return 1
        if xdpyinfo -display ":$number" >/dev/null 2>&1; then
            display=":$number"
            export DISPLAY=$display
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Starts an Xvfb of size $1 (WIDTHxHEIGHT) on the first free display from
# :$2 to :$3, a range of its own for each suite so that parallel runs keep
# apart. Returns 1 if it starts on none ($workDir/xvfb.log then holds the
# last server's output).
StartXvfbInRange() {
    local size=$1 first=$2 last=$3 number
    for number in $(seq "$first" "$last"); do
        DisplayInUse "$number" && continue
        # -br: a plain black root, so a screenshot of an empty screen is one colour.
        Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -br -noreset \
            >"$workDir/xvfb.log" 2>&1 &
        xvfbPid=$!
        WaitForServer "$xvfbPid" "$number" 50 && return 0
        StopProcess "$xvfbPid"
        xvfbPid=""
    done
    return 1
}

# Starts an Xvfb of size $1 on whichever display the server finds free
# (-displayfd); returns 1 if it does not tell its number within 5 s.
StartXvfbAnyDisplay() {
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -br 3>"$workDir/display" >/dev/null 2>&1 &
    xvfbPid=$!
    for _ in $(seq 50); do [ -s "$workDir/display" ] && break; sleep 0.1; done
    [ -s "$workDir/display" ] || return 1
    display=":$(cat "$workDir/display")"
    export DISPLAY=$display
}

# ---------------------------------------------------------------------------
# Windows

# The named windows on the display, a line each: '  0xID "name": ...'.
NamedWindows() {
    [ -n "$display" ] && DISPLAY=$display xwininfo -root -tree 2>/dev/null |
        grep -E '^ +0x[0-9a-f]+ "' | grep -vE "${hiddenWindows:-^$}"
}

# Prints the id of the first window named exactly $1; fails when there is
# none. SDL's message boxes are found this way: xdotool search misses them.
NamedWindowId() {
    NamedWindows | grep -F "\"$1\":" | awk 'NR == 1 { print $1; found = 1 } END { exit !found }'
}

# Prints the X id of the first mapped window whose name matches the regular
# expression $1 (anchor it); fails when there is none.
VisibleWindowId() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 | grep .
}

# Prints the X id of the mapped window whose name matches the regular
# expression $1 once it shows; returns 1 after $2 seconds (10 unless given).
WaitForVisibleWindow() {
    PollWhileRunning "${2:-10}" 10 VisibleWindowId "$1"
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

# ---------------------------------------------------------------------------
# The scene

# True when the screenshot $1 shows the scene: the loading bar before it is
# a plain blue screen (pixel spread under 0.1), the scene's picture spreads
# about 0.25. Sets spread.
ShowsScene() {
    spread=$(convert "$1" -format '%[fx:standard_deviation]' info:)
    awk -v s="$spread" 'BEGIN { exit !(s > 0.15) }'
}
