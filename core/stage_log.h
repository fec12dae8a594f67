// Stage times for the start-up benchmark (scripts/bench.sh). When the
// environment variable SOLVINTER_STAGE_LOG names a file, each call appends
// one line "<microseconds since the epoch> <processor microseconds> <stage>"
// to it (the second figure: the process's processor time so far, all threads,
// which a busy machine does not inflate the way it does the first); when it
// is unset, a call tests one flag and does nothing else.
#pragma once

void LogStage(const char* stage);
