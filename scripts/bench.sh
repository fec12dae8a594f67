#!/usr/bin/env bash
# The start-up and memory benchmark of the real program, against a floor.
#
# Builds the program and the floor (tools/bench_floor: a bare SDL2 program
# that opens the same 800 x 600 window and GL context and presents cleared
# frames) in build-bench/, starts its own Xvfb, and runs the two alternately,
# BENCH_RUNS times each (default 5, at least 5 counts as a result). Each run
# logs stage times through SOLVINTER_STAGE_LOG; the script stamps the moment
# it starts the program on the same clock. One run of the program: answer
# "Fullscreen?" with No, wait for the scene, Enter (to full screen; the
# 800 x 600 Xvfb has that mode), wait, Enter (back to a window), wait until
# 10 s after the start, read the resident memory and the frame rate of the
# last 3 s, Escape. The floor: start, wait 10 s, read the same.
#
# Prints one table: median, range and the ratio to the floor's first frame
# (memory and frame rate: to the floor's own figure). Figures only; nothing
# here passes or fails on a time.
#
# usage: scripts/bench.sh       (BENCH_RUNS=N for more runs, BENCH_KEEP=1 keeps the logs)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
root=$PWD
runs=${BENCH_RUNS:-5}

bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-bench -j"$(nproc)" --target solvinter bench_floor >/dev/null
program=$root/build-bench/solvinter
floor=$root/build-bench/tools/bench_floor/bench_floor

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
    Xvfb ":$number" -screen 0 800x600x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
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
        echo "$(NowMicros) exec" >"$log"
        exec "$binary"
    ) >"$log.out" 2>&1 &
    runPid=$!
}

# Waits until the log has at least $2 lines matching stage $3, for up to $4 s.
WaitForStage() {
    local log=$1 count=$2 stage=$3 seconds=$4
    for _ in $(seq $((seconds * 50))); do
        [ "$(grep -c " $stage\$" "$log" 2>/dev/null)" -ge "$count" ] && return 0
        kill -0 "$runPid" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}

# Waits for the first frame after the $1-th finished set-up.
WaitForScene() {
    local log=$1 opening=$2
    for _ in $(seq 500); do
        awk -v n="$opening" '$2 == "setup" { s++ } s >= n && $2 == "frame" { found = 1 } END { exit !found }' \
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

# A press long enough for a frame to see it, short enough to be released
# before the next window opens.
PressKey() {
    local key=$1 id
    id=$(xdotool search --name '^Solvinter!$' 2>/dev/null | head -n 1)
    [ -n "$id" ] || Fail "no \"Solvinter!\" window to press $key in"
    timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool keydown "$key"
    sleep 0.08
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
    echo "$(NowMicros) rss $(ResidentKb "$runPid")" >>"$log.bench"
    Stop "$runPid"
    runPid=""
}

RunProgram() {
    local log=$1
    Launch "$program" "$log"
    AnswerBox "FullScreen?" Escape
    WaitForScene "$log" 1 || Fail "no scene after the answer (see $log.out)"
    sleep 1
    PressKey Return
    WaitForScene "$log" 2 || Fail "no scene in full screen after Enter (see $log.out)"
    sleep 1
    PressKey Return
    WaitForScene "$log" 3 || Fail "no scene in a window after the second Enter (see $log.out)"
    SleepUntil "$log" 10
    echo "$(NowMicros) rss $(ResidentKb "$runPid")" >>"$log.bench"
    PressKey Escape
    for _ in $(seq 100); do
        kill -0 "$runPid" 2>/dev/null || break
        sleep 0.05
    done
    Stop "$runPid"
    runPid=""
    [ "$(grep -c ' enter$' "$log")" = 2 ] || Fail "expected 2 switches, the log has $(grep -c ' enter$' "$log")"
}

echo "bench: $runs runs each of the floor and the program on $DISPLAY"
for run in $(seq "$runs"); do
    RunFloor "$work/floor.$run.log"
    RunProgram "$work/program.$run.log"
    echo "bench: run $run of $runs done"
done

# ---------------------------------------------------------------------------
# Figures: one line "name value" per figure and run, then the table.

# Milliseconds between stages of one log; "exec" is the script's stamp.
Figures() {
    local log=$1
    cat "$log" "$log.bench" | awk '
        { t = $1; $1 = ""; stage = substr($0, 2) }
        stage == "exec" { exec0 = t }
        stage == "main" { mainAt = t }
        stage == "question" { question = t }
        stage == "answer" { answer = t }
        stage == "context" && !context { context = t }
        stage == "bar 0" && !bar0 { bar0 = t }
        stage == "bar 0.3" && !bar3 { bar3 = t }
        stage == "bar 0.7" && !bar7 { bar7 = t }
        stage == "bar 1" && !bar10 { bar10 = t }
        stage == "enter" { enters++; enter[enters] = t; waiting = 1 }
        stage == "closed" { closed[enters] = t }
        stage == "setup" { setups++; if (setups == 1) setup = t }
        stage == "frame" {
            frames[++frameCount] = t
            if (!first) first = t
            if (setups >= 1 && !sceneFrame) sceneFrame = t
            if (waiting && setups == enters + 1) { back[enters] = t; waiting = 0 }
        }
        stage ~ /^rss / { split(stage, part, " "); rss = part[2]; rssAt = t }
        function ms(a, b) { return (b - a) / 1000 }
        END {
            if (question) {
                printf "exec.first %.1f\n", ms(exec0, question) + ms(answer, sceneFrame)
                printf "exec.main %.1f\n", ms(exec0, question)
                printf "answer.context %.1f\n", ms(answer, context)
                printf "context.bar0 %.1f\n", ms(context, bar0)
                printf "bar0.bar3 %.1f\n", ms(bar0, bar3)
                printf "bar3.bar7 %.1f\n", ms(bar3, bar7)
                printf "bar7.bar10 %.1f\n", ms(bar7, bar10)
                printf "bar10.setup %.1f\n", ms(bar10, setup)
                printf "setup.frame %.1f\n", ms(setup, sceneFrame)
                printf "answer.frame %.1f\n", ms(answer, sceneFrame)
                printf "enter.full %.1f\n", ms(enter[1], back[1])
                printf "enter.full.close %.1f\n", ms(enter[1], closed[1])
                printf "enter.window %.1f\n", ms(enter[2], back[2])
                printf "enter.window.close %.1f\n", ms(enter[2], closed[2])
            } else {
                printf "exec.first %.1f\n", ms(exec0, first)
                printf "exec.main %.1f\n", ms(exec0, mainAt)
                printf "answer.context %.1f\n", ms(exec0, context)
            }
            printf "rss %.1f\n", rss / 1024
            n = 0
            for (i = 1; i <= frameCount; i++) if (frames[i] > rssAt - 3e6 && frames[i] <= rssAt) n++
            printf "fps %.1f\n", n / 3
        }' | sed "s/^/$2 /"
}

for run in $(seq "$runs"); do
    Figures "$work/floor.$run.log" floor
    Figures "$work/program.$run.log" program
done >"$work/figures"

awk -v runs="$runs" '
    function median(list, count,   sorted, i, j, v) {
        for (i = 1; i <= count; i++) sorted[i] = list[i]
        for (i = 2; i <= count; i++) {
            v = sorted[i]
            for (j = i - 1; j >= 1 && sorted[j] > v; j--) sorted[j + 1] = sorted[j]
            sorted[j + 1] = v
        }
        if (count % 2) return sorted[(count + 1) / 2]
        return (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    }
    function lo(list, count,   i, m) { m = list[1]; for (i = 2; i <= count; i++) if (list[i] < m) m = list[i]; return m }
    function hi(list, count,   i, m) { m = list[1]; for (i = 2; i <= count; i++) if (list[i] > m) m = list[i]; return m }
    {
        key = $1 SUBSEP $2
        count[key]++
        value[key, count[key]] = $3
    }
    function stats(who, name,   n, i, list) {
        n = count[who, name]
        if (!n) return ""
        for (i = 1; i <= n; i++) list[i] = value[who, name, i]
        med[who, name] = median(list, n)
        return sprintf("%8.1f %8.1f-%-8.1f", med[who, name], lo(list, n), hi(list, n))
    }
    function row(label, name, unit, target,   f, p, ratio) {
        f = stats("floor", name)
        p = stats("program", name)
        ratio = ""
        if (p != "" && floorFirst > 0) ratio = sprintf("%6.2f x", med["program", name] / floorFirst)
        printf "%-46s %-26s %-26s %-9s %s\n", label " (" unit ")", f, p, ratio, target
    }
    END {
        stats("floor", "exec.first")
        floorFirst = med["floor", "exec.first"]
        printf "%-46s %-26s %-26s %-9s %s\n", "figure", "floor: median, range", "solvinter: median, range", "ratio", "target"
        row("exec to first frame (solvinter: less the question)", "exec.first", "ms")
        row("exec to main (floor) / to the question", "exec.main", "ms")
        row("answer to context current (floor: exec to context)", "answer.context", "ms")
        row("  context to loading bar 0 (show, first draw)", "context.bar0", "ms")
        row("  bar 0 to 0.3: verse font", "bar0.bar3", "ms")
        row("  bar 0.3 to 0.7: pictures", "bar3.bar7", "ms")
        row("  bar 0.7 to 1: snow, year model", "bar7.bar10", "ms")
        row("  bar 1 to set up: sound, music, GL state", "bar10.setup", "ms")
        row("  set up to first scene frame", "setup.frame", "ms")
        row("answer to first scene frame", "answer.frame", "ms", "<= 2.5 x")
        row("Enter to first scene frame, window to full", "enter.full", "ms", "<= 2.5 x")
        row("  of it, closing the window", "enter.full.close", "ms")
        row("Enter to first scene frame, full to window", "enter.window", "ms", "<= 2.5 x")
        row("  of it, closing the window", "enter.window.close", "ms")
        stats("floor", "rss"); stats("program", "rss")
        printf "%-46s %-26s %-26s %-9s %s\n", "resident memory after 10 s (MB)", stats("floor", "rss"), stats("program", "rss"),
            sprintf("%+6.1f MB", med["program", "rss"] - med["floor", "rss"]), "<= +40 MB"
        printf "%-46s %-26s %-26s %-9s\n", "frames per second (last 3 s before the memory)", stats("floor", "fps"), stats("program", "fps"),
            sprintf("%6.2f x", med["program", "fps"] / med["floor", "fps"])
        printf "\n%d runs each; ratios of times are to the floor'"'"'s first frame (%.1f ms).\n", runs, floorFirst
    }' "$work/figures"
