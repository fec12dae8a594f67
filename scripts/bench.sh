#!/usr/bin/env bash
# The start-up and memory benchmark of the real program, against two floors.
#
# Builds the program and the floor (tools/bench_floor) in build-bench/,
# starts an 800 x 600 Xvfb of its own and, BENCH_RUNS times (default 5), runs
# one after the other: the bare floor (the same window and GL context,
# cleared frames), the drawing floor (bench_floor --drawing: a mipmapped
# 1024 x 1024 texture and a lit, sphere-mapped mesh, the least a program
# drawing this scene pays), the program with "Fullscreen?" answered at once,
# and the program with it answered after 1 s. Each run logs its stage times
# through SOLVINTER_STAGE_LOG, after the moment it was started on the same
# clock. The program answered at once: No, wait for the scene, Enter (to
# full screen; the 800 x 600 Xvfb has that mode), wait, Enter (back to a
# window), wait until 10 s after the start, read the resident memory and the
# frame rate of the last 3 s, Escape. Answered after 1 s: the scene, then
# the same readings. The floors: start, wait 10 s, read the same.
#
# Prints the goals against both floors, then a table of wall-clock figures
# (median, range, ratio to the bare floor's first frame) and one of the same
# stages in processor time, and last where the resident memory of the
# program and of the drawing floor lies, by owner, in the last run. Figures
# only; nothing here passes or fails on a time. The arithmetic is
# tools/bench_stats, which has unit tests; the X server, the windows, the
# boxes and the keys are tests/lib/x_session.sh's, as for the end-to-end
# tests, and a failure prints what they show.
#
# usage: scripts/bench.sh   (BENCH_RUNS=N: more runs; BENCH_KEEP=1: keep the
#                            logs; BENCH_NICE=-10: run ahead of other work;
#                            BENCH_FROM=DIR: the tables of kept logs again;
#                            BENCH_PROGRAM=FILE: another build of the program;
#                            BENCH_BASELINE=FILE: a build to compare with, such
#                            as the one before a change, run interleaved with
#                            the program and shown in tables of its own)
set -uo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.." || exit 1
root=$PWD
runs=${BENCH_RUNS:-5}
# On a machine shared with other work, BENCH_NICE=-10 (as root) keeps the
# X server and the programs ahead of it; all get the same share.
niceness=${BENCH_NICE:-0}
stats=$root/build-bench/tools/bench_stats/bench_stats

# The owners of a process's resident memory from its /proc/PID/smaps: one
# "owner kB" line each.
MemoryByOwner() {
    awk '
        /^[0-9a-f]+-[0-9a-f]+ / {
            path = $6
            if (path == "") owner = "anonymous maps"
            else if (path == "[heap]") owner = "[heap]"
            else if (path ~ /^\[stack/) owner = "stacks"
            else if (path ~ /libLLVM/) owner = "libLLVM"
            else if (path ~ /_dri\.so|libgallium|libglapi|libGLX_mesa|libOSMesa/) owner = "Mesa driver"
            else if (path ~ /\.so/) owner = "other libraries"
            else if (path ~ /^\//) owner = "the executable and other files"
            else owner = "other"
            next
        }
        /^Rss:/ { kb[owner] += $2 }
        END { for (o in kb) printf "%s\t%d\n", o, kb[o] }' "$1"
}

# Both processes' owners side by side, largest first, in MB.
MemoryTable() {
    local program=$1 drawing=$2
    echo "Resident memory by owner in the last run, MB (smaps, 10 s after the start)"
    printf '%-32s %14s %10s %10s\n' owner "drawing floor" solvinter difference
    join -t $'\t' -a 1 -a 2 -e 0 -o 0,1.2,2.2 <(MemoryByOwner "$drawing" | sort) <(MemoryByOwner "$program" | sort) |
        sort -t $'\t' -k3,3nr |
        awk -F'\t' '{ printf "%-32s %14.1f %10.1f %+10.1f\n", $1, $2 / 1024, $3 / 1024, ($3 - $2) / 1024
                      d += $2; p += $3 }
                    END { printf "%-32s %14.1f %10.1f %+10.1f\n", "all", d / 1024, p / 1024, (p - d) / 1024 }'
}

# FiguresOf FOLDER COUNT PREFIX: the figure lines of all runs, the program's
# from the logs named PREFIX (the program, or the baseline "base").
FiguresOf() {
    local folder=$1 count=$2 prefix=$3 run who
    for run in $(seq "$count"); do
        for who in floor drawing; do
            "$stats" figures "$who" "$folder/$who.$run.log" "$folder/$who.$run.log.bench"
        done
        "$stats" figures program "$folder/${prefix}program.$run.log" "$folder/${prefix}program.$run.log.bench"
        # The run that waited has no Enter: only its start-up figures count.
        "$stats" figures waited "$folder/${prefix}waited.$run.log" "$folder/${prefix}waited.$run.log.bench" \
            2> >(grep -v ': no stages for the figure enter' >&2)
    done
}

Tables() {
    local folder=$1 count=$2
    FiguresOf "$folder" "$count" "" >"$folder/figures"
    "$stats" tables "$count" "$folder/figures"
    echo "Solvinter's exec to first frame leaves out the time the \"Fullscreen?\" question was open."
    if [ -f "$folder/program.smaps" ] && [ -f "$folder/drawing.smaps" ]; then
        echo
        MemoryTable "$folder/program.smaps" "$folder/drawing.smaps"
    fi
    if [ -f "$folder/baseprogram.1.log" ]; then
        echo
        echo "=== The baseline ($(cat "$folder/baseline" 2>/dev/null)), run interleaved with the program"
        FiguresOf "$folder" "$count" base >"$folder/basefigures"
        "$stats" tables "$count" "$folder/basefigures"
        [ -f "$folder/baseprogram.smaps" ] && MemoryTable "$folder/baseprogram.smaps" "$folder/drawing.smaps"
    fi
}

# BENCH_FROM=DIR prints the tables again from the logs a run kept there
# (BENCH_KEEP=1), without running anything.
if [ -n "${BENCH_FROM:-}" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
        cmake --build build-bench -j"$(nproc)" --target bench_stats >/dev/null || exit 1
    Tables "$BENCH_FROM" "$(ls "$BENCH_FROM"/program.*.log.bench | wc -l)"
    exit
fi

bash scripts/install-deps.sh || exit 1
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build build-bench -j"$(nproc)" --target solvinter bench_floor bench_stats >/dev/null || exit 1
program=${BENCH_PROGRAM:-$root/build-bench/solvinter}
floor=$root/build-bench/tools/bench_floor/bench_floor

source "$root/tests/lib/x_session.sh"
workDir=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-bench.XXXXXX")
logs=$workDir/runs
mkdir -p "$logs"
[ -z "${BENCH_BASELINE:-}" ] || echo "$BENCH_BASELINE" >"$logs/baseline"
CleanUpMore() {
    [ "${BENCH_KEEP:-0}" = 1 ] || return 0
    local kept
    kept=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-bench-logs.XXXXXX")
    cp -r "$logs/." "$kept/"
    echo "logs kept in $kept"
}
ReportMore() {
    echo "--- the run's stage log so far:"
    tail -n 12 "$stageLog" 2>/dev/null
}
CleanUpAtExit

# The Xvfb through nice only when asked: the figures are ratios, so the
# programs and the server share the same niceness.
StartXvfb 800x600
[ "$niceness" = 0 ] || renice -n "$niceness" -p "$xvfbPid" >/dev/null

# Starts a program with its stage log; the first line is the moment of the
# exec, written by the shell that then becomes the program.
Launch() {
    local log=$1
    shift
    LaunchIn "$root" SDL_AUDIODRIVER=dummy nice -n "$niceness" bash -c \
        'echo "${EPOCHREALTIME/./} 0 exec" >>"$SOLVINTER_STAGE_LOG"; exec "$@"' bench "$@"
    runLog=$log
}

# Keeps the run's stage log under its own name once the run is over.
KeepLog() {
    cp "$stageLog" "$runLog"
}

# True once the log has the first frame after the $1-th finished set-up.
SceneFrameLogged() {
    awk -v n="$1" '$3 == "setup" { s++ } s >= n && $3 == "frame" { found = 1 } END { exit !found }' "$stageLog"
}

WaitForSceneFrame() {
    PollWhileRunning "$(Patient 10)" 50 SceneFrameLogged "$1" || Fail "no scene frame after set-up $1"
}

FrameLogged() { [ "$(StageCount frame)" -gt 0 ]; }

# Sleeps until $1 seconds after the exec stamp of the log.
SleepUntil() {
    local start wait
    start=$(awk 'NR == 1 { print $1 }' "$stageLog")
    wait=$(awk -v s="$start" -v n="$(NowMicros)" -v t="$1" 'BEGIN { w = (s + t * 1e6 - n) / 1e6; print (w > 0 ? w : 0) }')
    sleep "$wait"
}

# The resident memory 10 s after the start, for the figures and (the last
# run's) by owner.
ReadMemory() {
    local who=$1
    SleepUntil 10
    echo "$(NowMicros) 0 rss $(awk '/^VmRSS:/ { print $2 }' "/proc/$programPid/status")" >"$runLog.bench"
    cp "/proc/$programPid/smaps" "$logs/$who.smaps"
}

RunFloor() {
    local who=$1
    shift
    Launch "$logs/$who.$run.log" "$floor" "$@"
    PollWhileRunning "$(Patient 20)" 50 FrameLogged || Fail "the $who floor showed no frame"
    ReadMemory "$who"
    StopProcess "$programPid"
    programPid=""
    KeepLog
}

# The program's window, for the keys.
SceneWindow() { WaitForVisibleWindow '^Solvinter!$' 10 || Fail "no \"Solvinter!\" window"; }

# RunProgram [BINARY PREFIX]: the program, or the baseline with its logs
# named "base...".
RunProgram() {
    local binary=${1:-$program} prefix=${2:-} window
    Launch "$logs/${prefix}program.$run.log" "$binary"
    AnswerBox "FullScreen?" Escape
    WaitForSceneFrame 1
    sleep 1
    window=$(SceneWindow)
    HoldKey "$window" Return
    WaitForSceneFrame 2
    sleep 1
    window=$(SceneWindow)
    HoldKey "$window" Return
    WaitForSceneFrame 3
    ReadMemory "${prefix}program"
    window=$(SceneWindow)
    HoldKey "$window" Escape
    WaitForExit 10
    [ "$(StageCount enter)" = 2 ] || Fail "expected 2 switches, the log has $(StageCount enter)"
    KeepLog
}

# The question left open for a second, as a person reads it.
RunProgramWaited() {
    local binary=${1:-$program} prefix=${2:-} window
    Launch "$logs/${prefix}waited.$run.log" "$binary"
    WaitForBox "FullScreen?" 15 >/dev/null || Fail "no \"FullScreen?\" box appeared"
    sleep 1
    AnswerBox "FullScreen?" Escape
    WaitForSceneFrame 1
    ReadMemory "${prefix}waited"
    window=$(SceneWindow)
    HoldKey "$window" Escape
    WaitForExit 10
    KeepLog
}

# Other work on the machine shows in every figure; the load is printed with them.
loadBefore=$(cut -d' ' -f1-3 /proc/loadavg)
echo "bench: $runs runs each of both floors and the program on $display"
for run in $(seq "$runs"); do
    RunFloor floor
    RunFloor drawing --drawing
    RunProgram
    RunProgramWaited
    if [ -n "${BENCH_BASELINE:-}" ]; then
        RunProgram "$BENCH_BASELINE" base
        RunProgramWaited "$BENCH_BASELINE" base
    fi
    echo "bench: run $run of $runs done"
done

Tables "$logs" "$runs"
echo "Load average (1, 5, 15 min) before: $loadBefore; after: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) processors."
