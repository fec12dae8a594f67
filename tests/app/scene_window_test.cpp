// Opening and closing the scene window: every failure's notice, what was
// released before it, and the display-mode question.
#include <GL/gl.h>

#include "app/program.h"
#include "scene/scene_window.h"
#include "tests/app/app_fixture.h"

namespace {

// One row for each step of the opening that can be made to fail, with the message the user must
// then see.
struct OpeningFailure {
    const char* name;
    HeadlessStep step;
    const char* text;
    // True when the shutdown must have run before the message appears. It is false for the class
    // registration alone, since at that point there is no class to unregister.
    bool closesFirst;
};

class OpeningFailureTest : public ProgramTest, public ::testing::WithParamInterface<OpeningFailure> {};

TEST_P(OpeningFailureTest, ShowsItsMessageReleasesWhatWasBuiltAndExitsZero) {
    const OpeningFailure& c = GetParam();
    // Armed before the program starts, so the failure strikes during the first opening.
    HeadlessFailStep(c.step);
    EXPECT_EQ(RunWindowed(), 0);

    const auto& notices = HeadlessNotices();
    ASSERT_EQ(notices.size(), 2u);  // the question, then the failure
    EXPECT_EQ(notices[1].text, c.text);
    EXPECT_EQ(notices[1].caption, "ERROR");
    EXPECT_EQ(notices[1].icon, NoticeIconWarning);
    EXPECT_EQ(notices[1].buttons, NoticeButtonsOk);

    // FirstCall gives the position of a matching entry in the call log, or -1 when there is none,
    // so comparing two positions compares their order in time.
    int unregister = FirstCall("UnregisterClass");
    int notice = FirstCall(std::string("Notice ERROR"));
    if (c.closesFirst) {
        // Without this check a missing call, at -1, would count as coming before the notice and
        // the comparison below would pass.
        ASSERT_GE(unregister, 0);
        EXPECT_LT(unregister, notice);
    } else {
        EXPECT_EQ(unregister, -1);
    }
    EXPECT_EQ(HeadlessLiveWindows(), 0);
    EXPECT_EQ(HeadlessLiveContexts(), 0);
    EXPECT_EQ(sceneWnd, nullptr);
    EXPECT_EQ(sceneDc, nullptr);
    EXPECT_EQ(sceneRc, nullptr);
    // Even the first loading bar needs a buffer swap, so a count of 0 shows that the opening
    // stopped before any drawing was presented.
    EXPECT_EQ(HeadlessCountCalls("SwapBuffers"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OpeningFailureTest,
    ::testing::Values(
        OpeningFailure{"RegisterClass", HeadlessRegisterClass, "Failed To Register The Window Class.", false},
        OpeningFailure{"CreateWindow", HeadlessCreateWindow, "Window Creation Error.", true},
        OpeningFailure{"GetDc", HeadlessGetDc, "Can't create a GL device context.", true},
        OpeningFailure{"ChoosePixelFormat", HeadlessChoosePixelFormat, "Can't find a suitable pixelformat.",
                       true},
        OpeningFailure{"SetPixelFormat", HeadlessSetPixelFormat, "Can't set the pixelformat.", true},
        OpeningFailure{"CreateContext", HeadlessCreateContext, "Can't create a GL rendering context.", true},
        OpeningFailure{"MakeCurrent", HeadlessMakeCurrent, "Can't activate the GL rendering context.", true}),
    [](const ::testing::TestParamInfo<OpeningFailure>& info) { return info.param.name; });

// One row for each release step that can fail during shutdown. A failure is reported but must not
// stop the steps after it.
struct ShutdownFailure {
    const char* name;
    HeadlessStep step;
    const char* text;
    // Null for the class, whose unregistering is the last step and has nothing after it to look
    // for.
    const char* laterStep;  // a call that must still follow the message
};

class ShutdownFailureTest : public ProgramTest, public ::testing::WithParamInterface<ShutdownFailure> {};

TEST_P(ShutdownFailureTest, ReportsAndGoesOnWithTheNextStep) {
    const ShutdownFailure& c = GetParam();
    HeadlessScriptMessage(2, MessageClose);
    // The failure is armed on pass 1, with the scene already running, and the close request
    // follows on pass 2, so it strikes the shutdown and not the opening.
    HeadlessSetIdleHook([&](int pass) {
        if (pass == 1) HeadlessFailStep(c.step);
    });
    EXPECT_EQ(RunWindowed(), 0);

    const auto& notices = HeadlessNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].text, c.text);
    EXPECT_EQ(notices[1].caption, "SHUTDOWN ERROR");
    EXPECT_EQ(notices[1].icon, NoticeIconInformation);
    int notice = FirstCall("Notice SHUTDOWN ERROR");
    if (c.laterStep) {
        // The search starts at the notice, so an earlier call of the same name is not counted. If
        // the call never comes, the result is -1 and the comparison fails.
        EXPECT_GT(FirstCall(c.laterStep, notice), notice);
    }
    // The handles are cleared even when their release failed, so a later close does not try the
    // same release again.
    EXPECT_EQ(sceneWnd, nullptr);
    EXPECT_EQ(sceneDc, nullptr);
    EXPECT_EQ(sceneRc, nullptr);
}

// The rows follow the shutdown order: the later step of each row is the call that the next row
// makes fail. The names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, ShutdownFailureTest,
    ::testing::Values(
        ShutdownFailure{"ReleaseCurrent", HeadlessReleaseCurrent, "Release of DC and RC failed.",
                        "DeleteGlContext"},
        ShutdownFailure{"DeleteContext", HeadlessDeleteContext, "Release rendering context failed.",
                        "ReleaseDc"},
        ShutdownFailure{"ReleaseDc", HeadlessReleaseDc, "Release device context failed.", "DestroyWindow"},
        ShutdownFailure{"DestroyWindow", HeadlessDestroyWindow, "Could not release hWnd.", "UnregisterClass"},
        ShutdownFailure{"UnregisterClass", HeadlessUnregisterClass, "Could not unregister class.", nullptr}),
    [](const ::testing::TestParamInfo<ShutdownFailure>& info) { return info.param.name; });

using SceneWindowTest = ProgramTest;

// Enter closes the first window and opens another in the other mode. The failure is armed on pass
// 1, after the first window was created, so it strikes the second creation.
TEST_F(SceneWindowTest, FailedReopeningAfterEnterReleasesNothingTwice) {
    HeadlessScriptKeyDown(2, KeyEnter);
    HeadlessSetIdleHook([](int pass) {
        if (pass == 1) HeadlessFailStep(HeadlessCreateWindow);
    });
    EXPECT_EQ(RunWindowed(), 0);
    const auto& notices = HeadlessNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].text, "Window Creation Error.");
    // These counts stay at 1 because the second opening never got as far as a window, a device
    // context or a GL context; a count of 2 would mean that something of the first window was
    // released again.
    EXPECT_EQ(HeadlessCountCalls("ReleaseDc"), 1);
    EXPECT_EQ(HeadlessCountCalls("DestroyWindow"), 1);
    EXPECT_EQ(HeadlessCountCalls("DeleteGlContext"), 1);
    // Both registrations are undone: the one at the switch and the reopening's.
    EXPECT_EQ(HeadlessCountCalls("RegisterClass"), 2);
    EXPECT_EQ(HeadlessCountCalls("UnregisterClass"), 2);
    EXPECT_FALSE(HeadlessDisplayModeChanged());
    EXPECT_EQ(HeadlessCursorHidden(), 0);
}

TEST_F(SceneWindowTest, RefusedFullscreenModeAsksAndYesOpensAWindow) {
    HeadlessFailStep(HeadlessDisplayMode);
    // Answers are used in the order they are queued, so they must match the order of the
    // questions. The test calls ProgramMain directly because it needs its own answer to the first
    // one.
    HeadlessQueueNoticeAnswer(NoticeYes);  // Fullscreen?
    HeadlessQueueNoticeAnswer(NoticeYes);  // use windowed mode instead?
    HeadlessScriptKeyDown(1, KeyEscape);
    EXPECT_EQ(ProgramMain(PlatformGetInstance(), nullptr, "", 1), 0);
    const auto& notices = HeadlessNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].text,
              "The requested fullscreen mode is not supported by\nyour video card. Use windowed "
              "mode instead?");
    EXPECT_EQ(notices[1].caption, "GL");
    EXPECT_EQ(notices[1].buttons, NoticeButtonsYesNo);
    EXPECT_EQ(notices[1].icon, NoticeIconWarning);
    EXPECT_EQ(HeadlessCountCalls("CreateWindow windowed"), 1);
    EXPECT_EQ(fullscreenMode, 0);
    // The mode is refused before any window exists, so the cursor was never hidden and needs no
    // restoring.
    EXPECT_EQ(HeadlessCountCalls("ShowCursor"), 0);
}

// Three notices are expected: the full-screen question, the offer of windowed mode and the closing
// message. Declining still ends with status 0, and no window was ever created.
TEST_F(SceneWindowTest, RefusedFullscreenModeAndNoEndsTheProgram) {
    HeadlessFailStep(HeadlessDisplayMode);
    HeadlessQueueNoticeAnswer(NoticeYes);
    HeadlessQueueNoticeAnswer(NoticeNo);
    EXPECT_EQ(ProgramMain(PlatformGetInstance(), nullptr, "", 1), 0);
    const auto& notices = HeadlessNotices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].text, "Program will now close.");
    EXPECT_EQ(notices[2].caption, "ERROR");
    EXPECT_EQ(notices[2].icon, NoticeIconError);
    EXPECT_EQ(HeadlessCountCalls("CreateWindow"), 0);
    EXPECT_EQ(HeadlessCountCalls("UnregisterClass"), 0);
}

// A mode that the display lists but does not take once the window shows:
// the opening is undone (mode, cursor, context, window) before the question.
TEST_F(SceneWindowTest, ModeListedButNotSetAsksLikeARefusedMode) {
    for (NoticeAnswer answer : {NoticeYes, NoticeNo}) {
        SCOPED_TRACE(answer == NoticeYes ? "Yes" : "No");
        // Both answers run in one test, so each round must start with an empty call log, no
        // notices and no window.
        ResetProgramState();
        HeadlessFailStep(HeadlessDisplayModeInForce, 1);
        HeadlessQueueNoticeAnswer(NoticeYes);  // Fullscreen?
        HeadlessQueueNoticeAnswer(answer);     // use windowed mode instead?
        // Starts false so that the Yes round fails if the program never reaches pass 1. In the No
        // round the main loop is not expected to run, and the value is not checked.
        bool windowedWhileRunning = false;
        HeadlessSetIdleHook([&](int pass) {
            if (pass != 1) return;
            // Sampled while the program runs, because the shutdown also restores the mode and the
            // cursor and a check afterwards could not tell the two apart. Exactly one window and
            // one context means that nothing of the undone full-screen opening is left beside the
            // windowed one.
            windowedWhileRunning = !HeadlessDisplayModeChanged() && HeadlessCursorHidden() == 0 &&
                                   HeadlessLiveWindows() == 1 && HeadlessLiveContexts() == 1;
            HeadlessScriptKeyDown(1, KeyEscape);
        });
        EXPECT_EQ(ProgramMain(PlatformGetInstance(), nullptr, "", 1), 0);

        const auto& notices = HeadlessNotices();
        ASSERT_GE(notices.size(), 2u);
        EXPECT_EQ(notices[1].caption, "GL");
        int question = FirstCall("Notice GL");
        EXPECT_LT(FirstCall("DeleteGlContext"), question);
        EXPECT_LT(FirstCall("DestroyWindow"), question);
        EXPECT_LT(FirstCall("RestoreDisplayMode"), question);
        if (answer == NoticeYes) {
            EXPECT_TRUE(windowedWhileRunning);
            // This is the second window of the round: the full-screen one was created first and
            // destroyed before the question.
            EXPECT_EQ(HeadlessCountCalls("CreateWindow windowed"), 1);
            EXPECT_EQ(fullscreenMode, 0);
        } else {
            ASSERT_EQ(notices.size(), 3u);
            EXPECT_EQ(notices[2].text, "Program will now close.");
            // The one creation is the full-screen window that was undone; after No there is no
            // second attempt.
            EXPECT_EQ(HeadlessCountCalls("CreateWindow"), 1);
        }
        EXPECT_FALSE(HeadlessDisplayModeChanged());
        EXPECT_EQ(HeadlessCursorHidden(), 0);
        EXPECT_EQ(HeadlessLiveWindows(), 0);
        EXPECT_EQ(HeadlessLiveContexts(), 0);
    }
}

TEST_F(SceneWindowTest, FullscreenSwitchesTheModeHidesTheCursorAndRestoresBoth) {
    HeadlessQueueNoticeAnswer(NoticeYes);
    bool switchedWhileRunning = false;
    HeadlessSetIdleHook([&](int pass) {
        if (pass == 1) {
            switchedWhileRunning = HeadlessDisplayModeChanged() && HeadlessCursorHidden() == 1;
            HeadlessScriptKeyDown(1, KeyEscape);
        }
    });
    EXPECT_EQ(ProgramMain(PlatformGetInstance(), nullptr, "", 1), 0);
    EXPECT_TRUE(switchedWhileRunning);
    // Equal positions mean that the first window created was already the full-screen one, at the
    // origin and without a frame around its 800 by 600.
    EXPECT_EQ(FirstCall("CreateWindow fullscreen 0,0 800x600"), FirstCall("CreateWindow"));
    EXPECT_FALSE(HeadlessDisplayModeChanged());
    EXPECT_EQ(HeadlessCursorHidden(), 0);
}

// A screen size and the log entry expected for it, which holds the window's left and top position
// and then its outer size, frame included.
struct Placement {
    int screenWidth, screenHeight;
    const char* expected;
};

class PlacementTest : public ProgramTest, public ::testing::WithParamInterface<Placement> {};

// The position is half of what the screen leaves beside the 800 by 600 client area, not beside the
// outer size. For 1024 by 768 that is (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84, while the
// outer size is 800 + 8 + 8 = 816 by 600 + 31 + 8 = 639.
TEST_P(PlacementTest, WindowIsCentredByItsClientSizeAndNotClamped) {
    HeadlessSetScreenSize(GetParam().screenWidth, GetParam().screenHeight);
    HeadlessScriptKeyDown(0, KeyEscape);
    RunWindowed();
    // The headless frame adds 8 on the sides and bottom and 31 on top.
    EXPECT_GE(FirstCall(GetParam().expected), 0) << HeadlessCallLog()[FirstCall("CreateWindow")];
}

// The odd sizes show that halves are cut off: 223 / 2 gives 111 and 167 / 2 gives 83. On the
// screen smaller than the window the position goes negative, (640 - 800) / 2 = -80, and must stay
// so.
INSTANTIATE_TEST_SUITE_P(Screens, PlacementTest,
                         ::testing::Values(Placement{1024, 768, "CreateWindow windowed 112,84 816x639"},
                                           Placement{1023, 767, "CreateWindow windowed 111,83 816x639"},
                                           Placement{640, 480, "CreateWindow windowed -80,-60 816x639"}));

TEST_F(SceneWindowTest, ZeroHeightIsTakenAsOne) {
    // The size message packs the width into the low 16 bits and the height into the high 16 bits,
    // so this one says 640 by 0.
    HeadlessScriptMessage(1, MessageSize, 0, (0 << 16) | 640);
    HeadlessSetIdleHook([](int pass) {
        // The message is scripted for pass 1, so by pass 2 it has been handled. The viewport must
        // be read here, while the context is still current; none is left once the program returns.
        if (pass != 2) return;
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 640);
        EXPECT_EQ(viewport[3], 1);
        HeadlessScriptKeyDown(2, KeyEscape);
    });
    RunWindowed();
}

TEST_F(SceneWindowTest, ClosingTwiceReleasesNothingTheSecondTime) {
    HeadlessScriptMessage(1, MessageClose);
    RunWindowed();
    // The program has already closed its window by now. The count is kept so that the extra close
    // below can be shown to add nothing to it.
    int destroyed = HeadlessCountCalls("DestroyWindow");
    CloseSceneWindow();
    EXPECT_EQ(HeadlessCountCalls("DestroyWindow"), destroyed);
    EXPECT_EQ(HeadlessCountCalls("ReleaseDc"), 1);
}

}  // namespace
