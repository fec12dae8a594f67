// The music as the program starts and stops it: the version and start-up
// checks that end the process, and the silent run without a music file.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "assets/music.h"
#include "platform/shared/sound_control.h"
#include "scene/scene_window.h"
#include "scene/startup.h"
#include "tests/app/app_fixture.h"

namespace {

using MusicTest = ProgramTest;

// Opens the window with every notice and every presented bar echoed to
// stderr, so that a test of a process that ends can read their order.
void OpenEchoing() {
    HeadlessEchoNotices(true);
    HeadlessSetPresentHook([](int swap) { std::fprintf(stderr, "bar %d\n", swap); });
    OpenSceneWindow("Solvinter!", 800, 600, 32, false);
}

TEST_F(MusicTest, ExactlyTheRequiredVersionPasses) {
    SetSoundVersionForTests(3.73f);
    ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
    EXPECT_EQ(soundStarted, 1);
    EXPECT_TRUE(HeadlessNotices().empty());
    CloseSceneWindow();
}

TEST(MusicDeathTest, TooOldVersionEndsAfterTheFullBarWithStatusOne) {
    for (float version : {3.72f, std::nanf("")}) {
        EXPECT_EXIT(
            {
                ResetProgramState();
                SetSoundVersionForTests(version);
                OpenEchoing();
            },
            ::testing::ExitedWithCode(1), "bar 4\nError: FMOD version error.\n$");
    }
}

TEST(MusicDeathTest, SoundThatCannotStartEndsAfterTheFullBarWithStatusOne) {
    EXPECT_EXIT(
        {
            ResetProgramState();
            ReleaseSoundOutput();  // a device kept open by an earlier test would serve
            setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
            OpenEchoing();
        },
        ::testing::ExitedWithCode(1), "bar 4\nError: FMOD init error.\n$");
}

TEST(MusicDeathTest, FullscreenModeIsRestoredWhenSoundEndsTheProcess) {
    EXPECT_EXIT(
        {
            ResetProgramState();
            SetSoundVersionForTests(1.0f);
            std::atexit([] { std::fprintf(stderr, "mode changed %d\n", HeadlessDisplayModeChanged()); });
            OpenSceneWindow("Solvinter!", 800, 600, 32, true);
        },
        ::testing::ExitedWithCode(1), "mode changed 0");
}

TEST_F(MusicTest, StoppingTwiceHasNoEffect) {
    ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
    CloseSceneWindow();
    ASSERT_EQ(soundStarted, 1);
    CloseSceneWindow();  // as after a failed reopening
    StopSound();
    SUCCEED();
}

}  // namespace
