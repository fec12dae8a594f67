// The stage-time log that the start-up benchmark reads (SOLVINTER_STAGE_LOG).
// The log is switched on once per process, at its first stage, so every test
// here runs in a process of its own (ctest starts one per test) and sets the
// variable before the program starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/headless/headless.h"

namespace {

// Runs the program windowed, switching to full screen once (Enter before idle
// pass 3) and leaving with Escape before idle pass 6.
int RunWithOneSwitch() {
    HeadlessQueueNoticeAnswer(NoticeNo);
    HeadlessScriptKeyDown(3, KeyEnter);
    HeadlessScriptKeyDown(6, KeyEscape);
    return ProgramMain(PlatformGetInstance(), nullptr, "", 1);
}

TEST(StageLog, WritesEveryStageInOrderWithBothClocks) {
    std::string path = ::testing::TempDir() + "solvinter_stage_log.txt";
    std::remove(path.c_str());
    setenv("SOLVINTER_STAGE_LOG", path.c_str(), 1);
    RunWithOneSwitch();

    std::ifstream log(path);
    std::regex line("([0-9]+) ([0-9]+) (.+)");
    std::vector<std::string> stages;
    long long lastWall = 0;
    for (std::string text; std::getline(log, text);) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(text, parts, line)) << text;
        long long wall = std::stoll(parts[1]);
        EXPECT_GE(wall, lastWall) << text;
        lastWall = wall;
        // Runs of frames count once: how many depends on the script.
        if (parts[3] != "frame" || stages.empty() || stages.back() != "frame") stages.push_back(parts[3]);
    }
    const std::vector<std::string> expected = {
        "question", "answer", "context", "bar 0", "bar 0.3", "bar 0.7", "bar 1", "setup", "frame",
        "enter",    "closed", "context", "bar 0", "bar 0.3", "bar 0.7", "bar 1", "setup", "frame"};
    EXPECT_EQ(stages, expected);
}

TEST(StageLog, AnUnwritablePathLeavesTheProgramAsItIs) {
    setenv("SOLVINTER_STAGE_LOG", "/nonexistent-folder/stage.log", 1);
    EXPECT_EQ(RunWithOneSwitch(), 0);
    EXPECT_EQ(HeadlessCountCalls("CreateWindow"), 2);
}

}  // namespace
