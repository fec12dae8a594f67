// Stage times for the start-up benchmark; see stage_log.h.
//
// The wall clock is used, not a monotonic one, because the benchmark script
// stamps the moment it starts the program with the shell's own wall-clock
// reading ($EPOCHREALTIME); both must be on one time line.
#include "core/stage_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

bool stageLogChecked = false;
std::FILE* stageLogFile = nullptr;

void OpenStageLog() {
    stageLogChecked = true;
    const char* path = std::getenv("SOLVINTER_STAGE_LOG");
    if (!path || !*path) return;
    stageLogFile = std::fopen(path, "a");
    // Line by line, so that a reader sees each stage as it happens (LogStage
    // flushes too: the Windows C runtime buffers a line-buffered file fully).
    if (stageLogFile) std::setvbuf(stageLogFile, nullptr, _IOLBF, 0);
}

}  // namespace

void LogStage(const char* stage) {
    if (!stageLogChecked) OpenStageLog();
    if (!stageLogFile) return;
    long long micros = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    long long processorMicros =
        static_cast<long long>(std::clock()) * 1000000 / static_cast<long long>(CLOCKS_PER_SEC);
    std::fprintf(stageLogFile, "%lld %lld %s\n", micros, processorMicros, stage);
    std::fflush(stageLogFile);
}
