// Frame composition: the clear colour, the panel filling the view, the swing
// angles and clock in single precision, and the clock that never freezes.
#include <GL/gl.h>

#include <cmath>

#include "scene/frame.h"
#include "scene/scene_window.h"
#include "scene/snowfall.h"
#include "scene/year_model.h"
#include "tests/app/app_fixture.h"

namespace {

using FrameTest = ProgramTest;

TEST_F(FrameTest, ClockAndSwingFollowTheirSinglePrecisionSteps) {
    ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
    // The angles a frame draws with are those left by the frame before it.
    RenderFrame();
    EXPECT_EQ(swingX, 0.0f);
    EXPECT_EQ(swingY, 0.0f);
    RenderFrame();
    EXPECT_NE(swingX, 0.0f);  // the third frame is turned
    for (int i = 2; i < 10; ++i) RenderFrame();
    EXPECT_EQ(sceneClock, 0.50000006f);
    RenderFrame();
    EXPECT_NEAR(swingX, 7.27f, 0.005f);
    EXPECT_NEAR(swingY, 3.84f, 0.005f);
    EXPECT_EQ(swingY, swingZ);
    for (int i = 0; i < 300; ++i) {
        RenderFrame();
        ASSERT_LE(std::fabs(swingX), 8.0f);
        ASSERT_LE(std::fabs(swingY), 8.0f);
    }
    CloseSceneWindow();
}

TEST_F(FrameTest, FirstFrameClearsToBlackAndThePanelFillsTheView) {
    ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 0.5f);
    ASSERT_TRUE(RenderFrame());
    HeadlessFrame frame = HeadlessReadBuffer();
    // Every edge pixel shows the panel: none is left at the black clear.
    int black = 0;
    for (int x = 0; x < frame.width; x += 7) {
        for (int y : {0, frame.height - 1}) {
            const unsigned char* p = frame.At(x, y);
            if (p[0] + p[1] + p[2] == 0) ++black;
        }
    }
    for (int y = 0; y < frame.height; y += 7) {
        for (int x : {0, frame.width - 1}) {
            const unsigned char* p = frame.At(x, y);
            if (p[0] + p[1] + p[2] == 0) ++black;
        }
    }
    EXPECT_EQ(black, 0);
    // The frame leaves the state the next one relies on.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint depthFunc;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_NOTEQUAL);
    GLint depth;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    CloseSceneWindow();
}

TEST_F(FrameTest, ClockIsBroughtBackBeforeItsStepsLoseTheirBits) {
    // Far past the point where a float step of 0.05 would round away.
    sceneClock = 511.98f;
    float before = sceneClock;
    double sineBefore = std::sin(static_cast<double>(before));
    for (int i = 0; i < 5; ++i) AdvanceSceneClock();
    EXPECT_LT(sceneClock, 7.0f);
    // Five steps of 0.05 later the swing stands where it would have.
    EXPECT_NEAR(std::sin(static_cast<double>(sceneClock)), std::sin(static_cast<double>(before) + 0.25),
                1e-3);
    EXPECT_NE(std::sin(static_cast<double>(sceneClock)), sineBefore);
    float a = sceneClock;
    AdvanceSceneClock();
    EXPECT_NEAR(sceneClock - a, 0.05f, 1e-5f);
}

}  // namespace

namespace {

// Renders the first frame of a fresh window with the snow out of sight,
// optionally without the year model, and returns its pixels.
HeadlessFrame FirstFrame(bool withYear) {
    ResetProgramState();
    OpenSceneWindow("Solvinter!", 800, 600, 32, false);
    for (Flake& flake : snowFlakes) flake.z = 0.0f;  // in the viewer's plane: never seen
    if (!withYear) yearModelList = 0;                // list 0 draws nothing
    RenderFrame();
    HeadlessFrame frame = HeadlessReadBuffer();
    CloseSceneWindow();
    return frame;
}

TEST_F(FrameTest, YearIsDrawnOverTheOpaquePanelAndSnowOverAll) {
    HeadlessFrame withYear = FirstFrame(true);
    HeadlessFrame withoutYear = FirstFrame(false);
    // The year stands above the middle: there the panel alone is darker.
    int brighter = 0;
    for (int y = 450; y < 600; y += 2)
        for (int x = 250; x < 550; x += 2) {
            const unsigned char* a = withYear.At(x, y);
            const unsigned char* b = withoutYear.At(x, y);
            if (a[0] + a[1] + a[2] > b[0] + b[1] + b[2] + 30) ++brighter;
        }
    EXPECT_GT(brighter, 500);

    // The snow comes last: a flake right in front of the viewer lights the
    // middle of the view whatever lies behind it.
    ResetProgramState();
    OpenSceneWindow("Solvinter!", 800, 600, 32, false);
    for (Flake& flake : snowFlakes) flake.z = 0.0f;
    RenderFrame();
    HeadlessFrame before = HeadlessReadBuffer();
    snowFlakes[0] = {0.0f, 0.0f, -3.0f};  // flake 0 never sways
    swayPhase -= 2.0f;
    RenderFrame();
    HeadlessFrame after = HeadlessReadBuffer();
    const unsigned char* centreBefore = before.At(400, 300);
    const unsigned char* centreAfter = after.At(400, 300);
    EXPECT_GT(centreAfter[0] + centreAfter[1] + centreAfter[2],
              centreBefore[0] + centreBefore[1] + centreBefore[2] + 60);
    CloseSceneWindow();
}

}  // namespace
