#!/usr/bin/env bash
# The whole test run, in phases:
#   windows-build  the Windows program, for the Wine tests (build-win/)
#   web-build      the browser build and its site, for the browser tests
#                  (build-web/site/); when it fails the site is removed, so
#                  those tests skip rather than test an old one
#   build          the normal build (build/)
#   tests          every test of the normal build, two at a time
#   asan-build     the AddressSanitizer and UndefinedBehaviorSanitizer build
#                  (build-asan/)
#   asan-tests     its unit, integration and fuzz-seed tests (labels); the
#                  end-to-end, soak and memcheck tests run in the normal
#                  build only
#   tsan-build     the ThreadSanitizer build (build-tsan/), for the start-up
#                  worker beside the program's thread
#   tsan-tests     its unit and integration tests
#   fuzz           each libFuzzer target for a minute (build-fuzz/)
# A failing phase does not stop the ones after it (tests whose build failed
# are reported as not run); the run ends with each phase's result and time
# and fails if any phase failed. The end-to-end tests start their own X
# servers; nothing here needs a display or a sound card.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
bash scripts/install-deps.sh --test || { echo "test.sh: installing the dependencies failed" >&2; exit 1; }

jobs=$(nproc)
# Tests that cannot share a resource (a Wine prefix, Xorg, the screen time
# of the end-to-end tests, the installed package) hold CTest resource locks.
testJobs=2

phaseNames=()
phaseResults=()
phaseSeconds=()

# Phase NAME COMMAND...: runs the command as a phase and records its result.
Phase() {
    local name=$1 started status result
    shift
    echo "=== $name"
    started=$EPOCHREALTIME
    "$@"
    status=$?
    if [ "$status" = 0 ]; then result=passed; else result="FAILED ($status)"; fi
    Record "$name" "$result" "$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }')"
    return "$status"
}

Record() {
    phaseNames+=("$1")
    phaseResults+=("$2")
    phaseSeconds+=("$3")
}

NotRun() {
    echo "=== $1: not run, $2"
    Record "$1" "NOT RUN ($2)" 0
}

WebBuild() {
    bash scripts/build-web.sh && return 0
    local status=$?
    rm -rf build-web/site
    return "$status"
}

NormalBuild() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null &&
        cmake --build build -j"$jobs"
}

NormalTests() {
    (cd build && ctest --output-on-failure --timeout 300 -j"$testJobs")
}

SanitizerBuild() {
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSOLVINTER_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null &&
        cmake --build build-asan -j"$jobs"
}

SanitizerTests() {
    # The libraries below the program keep a few one-time allocations for
    # the life of the process (fontconfig's caches, Mesa's driver state).
    (cd build-asan &&
        LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
        ASAN_OPTIONS="detect_leaks=1" \
        ctest --output-on-failure --timeout 600 -j"$testJobs" -L '^(unit|integration|fuzz-seed)$')
}

ThreadSanitizerBuild() {
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLVINTER_THREAD_SANITIZE=ON \
        -DBUILD_TESTING=ON >/dev/null &&
        cmake --build build-tsan -j"$jobs"
}

ThreadSanitizerTests() {
    # llvmpipe draws on threads of its own, synchronised in ways the
    # sanitizer cannot see into (Mesa is not built for it); drawing on the
    # calling thread leaves only our threads to check. The sanitizer's shadow
    # memory is resident too, so the test that weighs the resident memory of
    # streaming runs in the other builds only.
    (cd build-tsan &&
        LP_NUM_THREADS=0 TSAN_OPTIONS="halt_on_error=1" \
        ctest --output-on-failure --timeout 600 -j"$testJobs" -L '^(unit|integration)$' \
            -E 'WithoutMemoryGrowing')
}

Fuzz() {
    FUZZ_SECONDS=60 bash scripts/fuzz.sh
}

started=$EPOCHREALTIME
Phase windows-build bash scripts/build-windows.sh
Phase web-build WebBuild
if Phase build NormalBuild; then
    Phase tests NormalTests
else
    NotRun tests "the build failed"
fi
if Phase asan-build SanitizerBuild; then
    Phase asan-tests SanitizerTests
else
    NotRun asan-tests "the build failed"
fi
if Phase tsan-build ThreadSanitizerBuild; then
    Phase tsan-tests ThreadSanitizerTests
else
    NotRun tsan-tests "the build failed"
fi
Phase fuzz Fuzz

# FailedTestDigest BUILD_DIR: the first lines of what each failed test of
# that build printed, and its failure lines further on, from CTest's log.
# The run's end is what a CI page shows first; the full output is further
# up, among every other test's.
FailedTestDigest() {
    local log="$1/Testing/Temporary/LastTest.log" failed="$1/Testing/Temporary/LastTestsFailed.log" name
    [ -f "$failed" ] && [ -f "$log" ] || return 0
    while IFS= read -r name; do
        name=${name#*:}
        echo "--- $1: $name"
        awk -v name="$name" '
            $0 ~ "^[0-9]+/[0-9]+ Test: " && substr($0, index($0, ": ") + 2) == name { inTest = 1; next }
            inTest && /^Output:/ { getline; inOutput = 1; next }
            inOutput && /^<end of output>/ { exit }
            inOutput && ++shown <= 60 { print; next }
            inOutput && /^FAIL|Failure$/ { print }' "$log"
    done <"$failed"
}

digestHeader=0
for i in "${!phaseNames[@]}"; do
    case "${phaseNames[$i]}:${phaseResults[$i]}" in
    tests:FAILED*) folder=build ;;
    asan-tests:FAILED*) folder=build-asan ;;
    tsan-tests:FAILED*) folder=build-tsan ;;
    *) continue ;;
    esac
    [ "$digestHeader" = 1 ] || { echo; echo "=== failed tests, first lines of their output"; digestHeader=1; }
    FailedTestDigest "$folder"
done

echo
echo "=== results"
failed=0
for i in "${!phaseNames[@]}"; do
    printf '%-14s %-28s %6s s\n' "${phaseNames[$i]}" "${phaseResults[$i]}" "${phaseSeconds[$i]}"
    [ "${phaseResults[$i]}" = passed ] || failed=1
done
printf '%-14s %-28s %6s s\n' all "" "$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }')"
exit "$failed"
