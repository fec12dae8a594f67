#!/usr/bin/env bash
# The start-up and memory benchmark of the real program, against a floor.
#
# Builds the program and the floor (tools/bench_floor: a bare SDL2 program
# that opens the same 800 x 600 window and GL context and presents cleared
# frames) in build-bench/, starts its own Xvfb, and runs the two alternately,
# BENCH_RUNS times each (default 5). Each run
# logs stage times through SOLVINTER_STAGE_LOG; the script stamps the moment
# it starts the program on the same clock. One run of the program: answer
# "Fullscreen?" with No, wait for the scene, Enter (to full screen; the
# 800 x 600 Xvfb has that mode), wait, Enter (back to a window), wait until
# 10 s after the start, read the resident memory and the frame rate of the
# last 3 s, Escape. The floor: start, wait 10 s, read the same.
#
# Prints one table of wall-clock figures: median, range and the ratio to the
# floor's first frame (memory and frame rate: to the floor's own figure); and
# one of the same stages in processor time, which other work on the machine
# inflates less. Figures only; nothing here passes or fails on a time. The
# arithmetic (figures from the stage logs, medians, ranges, ratios, the
# tables) is tools/bench_stats, which has unit tests; this script runs the
# programs and hands it their logs.
#
# usage: scripts/bench.sh   (BENCH_RUNS=N: more runs; BENCH_KEEP=1: keep the
#                            logs; BENCH_NICE=-10: run ahead of other work;
#                            BENCH_FROM=DIR: the tables of kept logs again)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
root=$PWD
runs=${BENCH_RUNS:-5}
# On a machine shared with other work, BENCH_NICE=-10 (as root) keeps the
# X server and both programs ahead of it; both get the same share.
niceness=${BENCH_NICE:-0}

# BENCH_FROM=DIR prints the tables again from the logs a run kept there
# (BENCH_KEEP=1), without running anything.
if [ -z "${BENCH_FROM:-}" ]; then
bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-bench -j"$(nproc)" --target solvinter bench_floor bench_stats >/dev/null
program=$root/build-bench/solvinter
floor=$root/build-bench/tools/bench_floor/bench_floor
stats=$root/build-bench/tools/bench_stats/bench_stats

work=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-bench.XXXXXX")
xvfbPid=""
runPid=""

Stop() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 30); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

Cleanup() {
    Stop "$runPid"
    Stop "$xvfbPid"
    if [ "${BENCH_KEEP:-0}" = 1 ]; then echo "logs kept in $work"; else rm -rf "$work"; fi
}
trap Cleanup EXIT
trap 'exit 2' INT TERM HUP

Fail() {
    echo "bench: $*" >&2
    exit 1
}

# ---------------------------------------------------------------------------
# An 800 x 600 screen, so that full screen is a mode the server has.

for number in $(seq 160 169); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    nice -n "$niceness" Xvfb ":$number" -screen 0 800x600x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfbPid=$!
    for _ in $(seq 50); do
        if xdpyinfo -display ":$number" >/dev/null 2>&1; then
            export DISPLAY=":$number"
            break 2
        fi
        kill -0 "$xvfbPid" 2>/dev/null || break
        sleep 0.1
    done
    Stop "$xvfbPid"
    xvfbPid=""
done
[ -n "$xvfbPid" ] || Fail "no Xvfb could start on a display from :160 to :169"
# No auto-repeat: a key held while a busy program is slow to take it must
# still count once (a repeated Enter would switch the mode again).
xset r off

# ---------------------------------------------------------------------------
# Runs

# Microseconds on the wall clock, as the stage log writes them.
NowMicros() { echo "${EPOCHREALTIME/./}"; }

# Starts a program with its stage log; the first line is the exec stamp.
Launch() {
    local binary=$1 log=$2
    (
        export SOLVINTER_STAGE_LOG=$log SDL_AUDIODRIVER=dummy
        cd "$root"
        echo "$(NowMicros) 0 exec" >"$log"
        # Through nice only when asked: it is one more exec before the program.
        [ "$niceness" = 0 ] || exec nice -n "$niceness" "$binary"
        exec "$binary"
    ) >"$log.out" 2>&1 &
    runPid=$!
}

# Waits until the log has at least $2 lines matching stage $3, for up to $4 s.
WaitForStage() {
    local log=$1 count=$2 stage=$3 seconds=$4 found
    for _ in $(seq $((seconds * 50))); do
        # Nothing at all while the program has not yet opened its log.
        found=$(grep -c " $stage\$" "$log" 2>/dev/null)
        [ "${found:-0}" -ge "$count" ] && return 0
        kill -0 "$runPid" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}

# Waits for the first frame after the $1-th finished set-up.
WaitForScene() {
    local log=$1 opening=$2
    for _ in $(seq 500); do
        awk -v n="$opening" '$3 == "setup" { s++ } s >= n && $3 == "frame" { found = 1 } END { exit !found }' \
            "$log" && return 0
        kill -0 "$runPid" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}

# The message box with this caption (SDL draws it as its own X window).
WaitForBox() {
    local caption=$1 id
    for _ in $(seq 200); do
        id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$caption\":" | awk 'NR == 1 { print $1 }')
        if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    return 1
}

AnswerBox() {
    local caption=$1 key=$2 id
    id=$(WaitForBox "$caption") || Fail "no \"$caption\" box"
    for _ in 1 2 3; do
        xdotool key --window "$id" "$key" 2>/dev/null
        for _ in $(seq 40); do
            xwininfo -id "$id" 2>/dev/null | grep -qF "\"$caption\"" || return 0
            sleep 0.05
        done
    done
    Fail "the \"$caption\" box did not go away"
}

# Holds a key down until the program has acted on it: a key pressed and
# released with no frame in between is never seen, and one still held when
# the next window opens would be seen twice. $2: the stage that shows it was
# taken ("enter"), or "exit" to hold until the program has ended.
PressKey() {
    local key=$1 stage=$2 log=$3 id before
    id=$(xdotool search --name '^Solvinter!$' 2>/dev/null | head -n 1)
    [ -n "$id" ] || Fail "no \"Solvinter!\" window to press $key in"
    timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || true
    before=$(grep -c " $stage\$" "$log" || true)
    xdotool keydown "$key"
    for _ in $(seq 500); do
        if [ "$stage" = exit ]; then
            kill -0 "$runPid" 2>/dev/null || break
        else
            [ "$(grep -c " $stage\$" "$log")" -gt "$before" ] && break
        fi
        sleep 0.01
    done
    xdotool keyup "$key"
}

# Sleeps until $1 seconds after the exec stamp of the log.
SleepUntil() {
    local log=$1 seconds=$2 start now wait
    start=$(awk 'NR == 1 { print $1 }' "$log")
    now=$(NowMicros)
    wait=$(awk -v s="$start" -v n="$now" -v t="$seconds" 'BEGIN { w = (s + t * 1e6 - n) / 1e6; print (w > 0 ? w : 0) }')
    sleep "$wait"
}

ResidentKb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

RunFloor() {
    local log=$1
    Launch "$floor" "$log"
    WaitForStage "$log" 1 frame 20 || Fail "the floor showed no frame (see $log.out)"
    SleepUntil "$log" 10
    echo "$(NowMicros) 0 rss $(ResidentKb "$runPid")" >>"$log.bench"
    Stop "$runPid"
    runPid=""
}

RunProgram() {
    local log=$1
    Launch "$program" "$log"
    AnswerBox "FullScreen?" Escape
    WaitForScene "$log" 1 || Fail "no scene after the answer (see $log.out)"
    sleep 1
    PressKey Return enter "$log"
    WaitForScene "$log" 2 || Fail "no scene in full screen after Enter (see $log.out)"
    sleep 1
    PressKey Return enter "$log"
    WaitForScene "$log" 3 || Fail "no scene in a window after the second Enter (see $log.out)"
    SleepUntil "$log" 10
    echo "$(NowMicros) 0 rss $(ResidentKb "$runPid")" >>"$log.bench"
    PressKey Escape exit "$log"
    Stop "$runPid"
    runPid=""
    [ "$(grep -c ' enter$' "$log")" = 2 ] || Fail "expected 2 switches, the log has $(grep -c ' enter$' "$log")"
}

# Other work on the machine shows in every figure; the load is printed with them.
loadBefore=$(cut -d' ' -f1-3 /proc/loadavg)
echo "bench: $runs runs each of the floor and the program on $DISPLAY"
for run in $(seq "$runs"); do
    RunFloor "$work/floor.$run.log"
    RunProgram "$work/program.$run.log"
    echo "bench: run $run of $runs done"
done
else
    work=$BENCH_FROM
    runs=$(ls "$work"/program.*.log.bench | wc -l)
    # Only the analysis tool is needed: built where a run would build it.
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-bench -j"$(nproc)" --target bench_stats >/dev/null
    stats=$root/build-bench/tools/bench_stats/bench_stats
    loadBefore="(not recorded)"
    trap - EXIT
fi

# ---------------------------------------------------------------------------
# Figures: one line "who figure wall cpu" per figure and run (milliseconds;
# memory in MB and frames per second in the wall column), then the tables.

for run in $(seq "$runs"); do
    "$stats" figures floor "$work/floor.$run.log" "$work/floor.$run.log.bench"
    "$stats" figures program "$work/program.$run.log" "$work/program.$run.log.bench"
done >"$work/figures"
[ "${BENCH_KEEP:-0}" = 1 ] && cp "$work/figures" "$work/figures.txt"

"$stats" tables "$runs" "$work/figures"
echo "Solvinter's exec to first frame leaves out the time the \"Fullscreen?\" question was open."
echo "Load average (1, 5, 15 min) before: $loadBefore; after: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) processors."
