// Soak: 200 switches between full screen and a window on the headless
// backend, each a whole close and reopen with the scene start-up. What the
// program holds must stay flat from the 10th switch (the libraries' one-time
// set-up is done by then) to the 200th, and the animation must carry on.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/program.h"
#include "assets/picture_texture.h"
#include "scene/frame.h"
#include "scene/scene_window.h"
#include "scene/verse.h"
#include "scene/year_model.h"
#include "tests/app/app_fixture.h"

namespace {

// Bounds, from the 10th switch to the 200th.
const int switches = 200;
const int warmUpSwitches = 10;
const long residentGrowthBoundKib = 4096;  // a leak of 20 KiB a switch shows
const int descriptorGrowthBound = 0;
const int threadGrowthBound = 0;

struct Holdings {
    long residentKib = 0;
    int descriptors = 0;
    int threads = 0;
    int liveWindows = 0;
    int liveContexts = 0;
    unsigned snowName = 0, backdropName = 0, yearList = 0, fontBase = 0;
    float clock = 0.0f;
};

long ResidentKib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(fds))
            if (entry->d_name[0] != '.') ++count;
        closedir(fds);
    }
    return count - 1;  // the directory stream's own descriptor
}

int Threads() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return 0;
}

Holdings Take() {
    Holdings h;
    h.residentKib = ResidentKib();
    h.descriptors = OpenDescriptors();
    h.threads = Threads();
    h.liveWindows = HeadlessLiveWindows();
    h.liveContexts = HeadlessLiveContexts();
    h.snowName = snowTexture;
    h.backdropName = backdropTexture;
    h.yearList = yearModelList;
    h.fontBase = fontListBase;
    h.clock = sceneClock;
    return h;
}

void Print(const char* when, const Holdings& h) {
    std::printf(
        "soak %-16s resident %6ld KiB, descriptors %3d, threads %2d, windows %d, "
        "contexts %d, GL names snow %u backdrop %u year %u font %u, sceneClock %.2f\n",
        when, h.residentKib, h.descriptors, h.threads, h.liveWindows, h.liveContexts, h.snowName,
        h.backdropName, h.yearList, h.fontBase, h.clock);
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

class SoakTest : public ProgramTest {};

TEST_F(SoakTest, TwoHundredSwitchesKeepHoldingsFlatAndTheAnimationGoing) {
    HeadlessQueueNoticeAnswer(NoticeYes);  // Fullscreen?
    HeadlessSetIdlePassLimit(0);
    int pressed = 0;
    int lastPressPass = -1;
    Holdings warm, end, last;
    bool windowsFlat = true;
    HeadlessSetIdleHook([&](int pass) {
        // Two idle passes (two drawn frames) in each window, then Enter.
        if (pass != lastPressPass + 3) return;
        if (pressed == warmUpSwitches) warm = Take();
        if (pressed > 0 && (HeadlessLiveWindows() != 1 || HeadlessLiveContexts() != 1)) windowsFlat = false;
        if (pressed == switches) {
            end = Take();
            HeadlessScriptKeyDown(pass, KeyEscape);
            return;
        }
        HeadlessScriptKeyDown(pass, KeyEnter);
        lastPressPass = pass;
        ++pressed;
    });
    EXPECT_EQ(ProgramMain(PlatformGetInstance(), nullptr, "", 1), 0);
    last = Take();

    Print("after 10", warm);
    Print("after 200", end);
    Print("after the end", last);
    std::printf(
        "soak growth from 10 to 200: resident %+ld KiB (bound %ld%s), descriptors %+d, "
        "threads %+d\n",
        end.residentKib - warm.residentKib, residentGrowthBoundKib,
        UnderAddressSanitizer() ? ", not checked under AddressSanitizer" : "",
        end.descriptors - warm.descriptors, end.threads - warm.threads);

    EXPECT_EQ(pressed, switches);
    EXPECT_EQ(HeadlessCountCalls("CreateWindow"), switches + 1);
    EXPECT_TRUE(windowsFlat) << "a window or context of an earlier opening is still alive";
    EXPECT_EQ(last.liveWindows, 0);
    EXPECT_EQ(last.liveContexts, 0);
    EXPECT_FALSE(HeadlessDisplayModeChanged());
    EXPECT_EQ(HeadlessCursorHidden(), 0);
    // Each context numbers its objects afresh: the same names every time.
    EXPECT_EQ(end.snowName, warm.snowName);
    EXPECT_EQ(end.backdropName, warm.backdropName);
    EXPECT_EQ(end.yearList, warm.yearList);
    EXPECT_EQ(end.fontBase, warm.fontBase);
    EXPECT_LE(end.descriptors - warm.descriptors, descriptorGrowthBound);
    EXPECT_LE(end.threads - warm.threads, threadGrowthBound);
    // AddressSanitizer keeps freed memory in quarantine: resident size then
    // says nothing about leaks (its leak check covers them instead).
    if (!UnderAddressSanitizer()) {
        EXPECT_LE(end.residentKib - warm.residentKib, residentGrowthBoundKib);
    }
    // The animation carries over every reopening: two frames a window.
    EXPECT_GT(end.clock, warm.clock);
    EXPECT_GT(last.clock, end.clock);
}

// A short run of everything the soak repeats, small enough for memcheck
// (the valgrind test runs this one): start-up in full screen, frames, three
// switches, Escape.
TEST_F(SoakTest, ShortRunOfStartUpFramesAndSwitches) {
    HeadlessQueueNoticeAnswer(NoticeYes);  // Fullscreen?
    HeadlessSetIdleHook([](int pass) {
        if (pass == 3 || pass == 6 || pass == 9) HeadlessScriptKeyDown(pass, KeyEnter);
        if (pass == 12) HeadlessScriptKeyDown(pass, KeyEscape);
    });
    EXPECT_EQ(ProgramMain(PlatformGetInstance(), nullptr, "", 1), 0);
    EXPECT_EQ(HeadlessCountCalls("CreateWindow fullscreen"), 2);
    EXPECT_EQ(HeadlessCountCalls("CreateWindow windowed"), 2);
    EXPECT_EQ(HeadlessLiveWindows(), 0);
    EXPECT_EQ(HeadlessLiveContexts(), 0);
    EXPECT_FALSE(HeadlessDisplayModeChanged());
}

}  // namespace
