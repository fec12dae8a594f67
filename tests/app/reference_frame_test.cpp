// The scene as drawn: one frame at a fixed point of the animation, with a
// fixed snowfall, must hash to the committed reference. Any change that moves
// a single pixel of the scene (camera, light, a list's geometry, the order of
// drawing) shows up here; one that only moves code around does not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "scene/frame.h"
#include "scene/scene_window.h"
#include "scene/snowfall.h"
#include "tests/app/app_fixture.h"

namespace {

using ReferenceFrameTest = ProgramTest;

uint64_t HashPixels(const HeadlessFrame& frame) {
    uint64_t hash = 1469598103934665603ull;  // 64-bit FNV-1a
    for (unsigned char byte : frame.rgba) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

TEST_F(ReferenceFrameTest, FortiethFrameMatchesTheReference) {
    ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
    std::srand(2027);  // the snowfall's seed, fixed instead of the clock
    SeedSnowfall();
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(RenderFrame());
    HeadlessFrame frame = HeadlessReadBuffer();
    CloseSceneWindow();
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    const uint64_t hash = HashPixels(frame);
    std::printf("reference frame hash %016llx\n", static_cast<unsigned long long>(hash));
    EXPECT_EQ(hash, referenceFrameHash);
}

}  // namespace
