#!/bin/bash
# End-to-end: the verse's glyph lists recorded while "FullScreen?" waits, on
# Xvfb. lists_ahead_check (lists_ahead_check.cpp) asks the question through
# the SDL backend as the program does; it is answered No once the start-up
# worker and the lists have had ample time, and the check then builds the
# lists in the prepared context and in a new one and compares them.
#
# usage: lists_ahead.sh CHECK SOURCE_DIR OUTPUT_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"

check=${1:?check program}
sourceDir=${2:?source dir}
outputDir=${3:?output dir}
scenario=lists-ahead
workDir=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-e2e.XXXXXX")
CleanUpAtExit

picture="$outputDir/e2e_lists_ahead.ppm"
StartXvfb 1024x768
LaunchIn "$sourceDir" SDL_AUDIODRIVER=dummy "$check" "$picture"
WaitForBox "FullScreen?" 10 >/dev/null || Fail "no \"FullScreen?\" box appeared"
# The face is resolved and its lists recorded in a fraction of a second; an
# answer before that would leave nothing recorded ahead.
sleep "$(Patient 1)"
AnswerBox "FullScreen?" Escape
WaitForExit 30
cat "$workDir/program.stdout"
ExpectExitStatus 0
echo "measured: the prepared context's drawing: $picture"
