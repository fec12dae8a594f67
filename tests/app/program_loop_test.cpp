// The main loop: what an idle pass does, in which order, and how the keys,
// the minimised state and the frame-rate read-out behave.
#include <cstring>

#include "app/program.h"
#include "scene/frame.h"
#include "scene/scene_window.h"
#include "scene/snowfall.h"
#include "scene/verse.h"
#include "tests/app/app_fixture.h"

namespace {

using LoopTest = ProgramTest;

// Frames drawn so far, read off the animation clock (one 0.05 step a frame).
int FramesDrawn() {
    float clock = 0.0f;
    int frames = 0;
    while (clock < sceneClock) {
        clock = static_cast<float>(static_cast<double>(clock) + static_cast<double>(0.05f));
        ++frames;
    }
    return frames;
}

TEST_F(LoopTest, EscapeEndsAfterTheFrameIsDrawnWithoutPresentingIt) {
    HeadlessScriptKeyDown(5, KeyEscape);
    EXPECT_EQ(RunWindowed(), 0);
    // Passes 0-4 draw and present; pass 5 draws but does not present.
    EXPECT_EQ(FramesDrawn(), 6);
    EXPECT_EQ(HeadlessPresentCount(), 4 /* loading bars */ + 5);
    EXPECT_EQ(HeadlessLiveWindows(), 0);
    EXPECT_EQ(HeadlessLiveContexts(), 0);
}

TEST_F(LoopTest, CloseRequestEndsWithStatusZeroAndOneShutdown) {
    HeadlessScriptMessage(3, MessageClose);
    EXPECT_EQ(RunWindowed(), 0);
    EXPECT_EQ(HeadlessCountCalls("DestroyWindow"), 1);
    EXPECT_EQ(HeadlessCountCalls("UnregisterClass"), 1);
    EXPECT_EQ(FramesDrawn(), 3);
}

TEST_F(LoopTest, AltF4ClosesThroughDefaultProcessing) {
    HeadlessScriptMessage(2, MessageSysCommand, SysCommandClose);
    EXPECT_EQ(RunWindowed(), 0);
    EXPECT_EQ(FramesDrawn(), 2);
}

TEST_F(LoopTest, KeyPressedAndReleasedBetweenIdlePassesIsNeverActedOn) {
    HeadlessScriptKeyDown(2, KeyF);
    HeadlessScriptKeyUp(2, KeyF);
    HeadlessScriptKeyDown(3, KeyEnter);
    HeadlessScriptKeyUp(3, KeyEnter);
    HeadlessScriptKeyDown(4, KeyEscape);
    RunWindowed();
    EXPECT_EQ(showFps, 0);
    EXPECT_EQ(HeadlessCountCalls("CreateWindow"), 1);
}

TEST_F(LoopTest, EachAutoRepeatBetweenPassesTogglesTheReadout) {
    // Three repeated key-downs on three passes, then the key-up.
    HeadlessScriptKeyDown(1, KeyF);
    HeadlessScriptKeyDown(2, KeyF);
    HeadlessScriptKeyDown(3, KeyF);
    HeadlessScriptKeyUp(4, KeyF);
    HeadlessScriptKeyDown(6, KeyEscape);
    RunWindowed();
    EXPECT_EQ(showFps, 1);
}

TEST_F(LoopTest, KeyCodesBeyondTheTableAreIgnored) {
    unsigned char before[256];
    std::memcpy(before, keyDown, sizeof before);
    HeadlessScriptMessage(1, MessageKeyDown, 256);
    HeadlessScriptMessage(1, MessageKeyDown, 0xFFFFFFFFu);
    HeadlessScriptMessage(2, MessageClose);
    RunWindowed();
    EXPECT_EQ(std::memcmp(before, keyDown, sizeof before), 0);
}

TEST_F(LoopTest, ScreenSaverAndMonitorPowerAreRefused) {
    HeadlessScriptMessage(1, MessageSysCommand, SysCommandScreenSave);
    HeadlessScriptMessage(1, MessageSysCommand, SysCommandMonitorPower);
    HeadlessScriptMessage(2, MessageClose);
    RunWindowed();
    EXPECT_EQ(HeadlessCountCalls("DefWindowProc 0x0112"), 0);
}

TEST_F(LoopTest, MinimisedWindowPresentsAndTitlesButDrawsNothing) {
    HeadlessScriptMessage(2, MessageActivate, 1u << 16);
    HeadlessScriptKeyDown(6, KeyF);
    HeadlessScriptKeyDown(8, KeyEscape);
    RunWindowed();
    EXPECT_EQ(FramesDrawn(), 2);               // passes 0 and 1 only
    EXPECT_EQ(HeadlessPresentCount(), 4 + 8);  // every pass before Escape presents
    EXPECT_EQ(HeadlessCountCalls("Sleep"), 8);
    EXPECT_EQ(showFps, 1);  // keys still work
}

TEST_F(LoopTest, LosingFocusWithoutMinimisingKeepsDrawing) {
    HeadlessScriptMessage(2, MessageActivate, 0);  // deactivated, not minimised
    HeadlessScriptKeyDown(5, KeyEscape);
    RunWindowed();
    EXPECT_EQ(FramesDrawn(), 6);
}

TEST_F(LoopTest, LostContextDrawsNothingAndItsReturnRebuildsTheWindowInItsMode) {
    HeadlessScriptMessage(2, MessageGlContextLost);
    HeadlessScriptMessage(5, MessageGlContextRestored);
    HeadlessScriptKeyDown(8, KeyEscape);
    EXPECT_EQ(RunWindowed(), 0);
    EXPECT_EQ(FramesDrawn(), 2 + 3);  // passes 0-1, then 6-8 in the new context
    EXPECT_EQ(HeadlessCountCalls("CreateWindow windowed"), 2);
    EXPECT_EQ(HeadlessCountCalls("CreateWindow fullscreen"), 0);
    EXPECT_EQ(HeadlessPresentCount(), 4 + 6 + 4 + 2);  // the loading bars again
    EXPECT_EQ(HeadlessNotices().size(), 1u);           // the question only
}

TEST_F(LoopTest, EnterWhileTheContextIsLostReopensAndDrawsAgain) {
    HeadlessScriptMessage(2, MessageGlContextLost);
    HeadlessScriptKeyDown(4, KeyEnter);
    HeadlessScriptKeyDown(7, KeyEscape);
    RunWindowed();
    EXPECT_EQ(FramesDrawn(), 2 + 3);  // passes 0-1, then 5-7
    EXPECT_EQ(HeadlessCountCalls("CreateWindow fullscreen"), 1);
}

struct ReadoutCase {
    const char* name;
    uint32_t startTick;
    int sleepAdvance;
    const char* expected;
};

class ReadoutTest : public ProgramTest, public ::testing::WithParamInterface<ReadoutCase> {};

TEST_P(ReadoutTest, FirstReadingDividesThirtyPassesByTheTimeSinceTheFirst) {
    const ReadoutCase& c = GetParam();
    HeadlessSetTick(c.startTick);
    HeadlessSetSleepAdvance(c.sleepAdvance);
    std::string titleAfter29, titleAfter30;
    HeadlessScriptKeyDown(0, KeyF);  // read-out on from the first pass
    HeadlessSetIdleHook([&](int pass) {
        // Pass 0 turns it on; passes 1..30 are counted.
        if (pass == 30) titleAfter29 = HeadlessWindowTitle();
        if (pass == 31) {
            titleAfter30 = HeadlessWindowTitle();
            HeadlessScriptKeyDown(31, KeyEscape);
        }
    });
    RunWindowed();
    EXPECT_EQ(titleAfter29, "Solvinter!");
    EXPECT_EQ(titleAfter30, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Readouts, ReadoutTest,
                         ::testing::Values(
                             // 30 counted passes, 1 ms apart: the base is the first pass, so 29 ms.
                             ReadoutCase{"OneMillisecondPasses", 5000, 1, "FPS: 1034.48"},
                             ReadoutCase{"TickWrapsDuringTheReading", 0xFFFFFFF0u, 1, "FPS: 1034.48"},
                             ReadoutCase{"TenMillisecondPasses", 0, 10, "FPS:  103.45"},
                             // A clock that does not move: the highest rate the read-out holds.
                             ReadoutCase{"NoTimePassed", 7, 0, "FPS: 99999997952.00"}),
                         [](const ::testing::TestParamInfo<ReadoutCase>& info) { return info.param.name; });

TEST_F(LoopTest, ReadoutOffAndOnKeepsItsCountersAndShowsALowerRate) {
    HeadlessSetSleepAdvance(1);
    std::string title;
    HeadlessScriptKeyDown(0, KeyF);   // on: passes 1..10 counted
    HeadlessScriptKeyDown(10, KeyF);  // off: passes 11..70 not counted
    HeadlessScriptKeyDown(70, KeyF);  // on again: passes 71..90 complete the reading
    HeadlessSetIdleHook([&](int pass) {
        if (pass == 91) {
            title = HeadlessWindowTitle();
            HeadlessScriptKeyDown(91, KeyEscape);
        }
    });
    RunWindowed();
    // Base at pass 1; reading at pass 90: 89 ms for 30 passes.
    EXPECT_EQ(title, "FPS:  337.08");
}

TEST_F(LoopTest, EnterReopensInTheOtherModeKeepingTheReadout) {
    std::string titleAfterReopen;
    HeadlessScriptKeyDown(1, KeyF);
    HeadlessScriptKeyDown(3, KeyEnter);
    HeadlessSetIdleHook([&](int pass) {
        if (pass == 4) titleAfterReopen = HeadlessWindowTitle();
        if (pass == 6) HeadlessScriptKeyDown(6, KeyEscape);
    });
    RunWindowed();
    EXPECT_EQ(showFps, 1);
    EXPECT_EQ(titleAfterReopen, "Solvinter!");
    EXPECT_EQ(HeadlessCountCalls("CreateWindow windowed"), 1);
    EXPECT_EQ(HeadlessCountCalls("CreateWindow fullscreen"), 1);
    EXPECT_EQ(HeadlessCountCalls("ChangeDisplayMode 800x600x32"), 1);
    EXPECT_FALSE(HeadlessDisplayModeChanged());
    EXPECT_EQ(HeadlessCursorHidden(), 0);
    EXPECT_EQ(HeadlessPresentCount(), 4 + 4 + 4 + 2);  // two sets of loading bars
}

TEST(ReadoutFormat, NeverOverflowsItsBuffer) {
    for (uint32_t elapsed : {0u, 1u, 29u, 1000u, 0xFFFFFFFFu}) {
        char buffer[20];
        FormatFpsReadout(elapsed, buffer);
        EXPECT_LT(std::strlen(buffer), sizeof buffer);
        EXPECT_EQ(std::strncmp(buffer, "FPS: ", 5), 0);
    }
}

}  // namespace

namespace {

TEST_F(LoopTest, SwitchingModesCarriesTheAnimationOn) {
    // Three switches, each rebuilding the font, textures and model in a new
    // context; the animation goes on where it stood.
    HeadlessScriptKeyDown(2, KeyEnter);
    HeadlessScriptKeyDown(4, KeyEnter);
    HeadlessScriptKeyDown(6, KeyEnter);
    HeadlessScriptKeyDown(8, KeyEscape);
    RunWindowed();
    EXPECT_EQ(FramesDrawn(), 9);
    float phaseA = 0.0f;
    float phaseB = 0.0f;
    for (int frame = 0; frame < 9; ++frame) {
        phaseA += 0.01f;
        phaseB += 0.0081f;
    }
    EXPECT_EQ(versePhaseA, phaseA);
    EXPECT_EQ(versePhaseB, phaseB);
    EXPECT_EQ(swayPhase, -65535.0f + 2.0f * 9);
    EXPECT_EQ(HeadlessLiveContexts(), 0);
}

}  // namespace
