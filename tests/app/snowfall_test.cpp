// Snowfall: seeded heights and depths, the sideways rule, the wrap at the
// bottom, and a sway phase that never stops.
#include <cmath>
#include <cstdlib>

#include "scene/snowfall.h"
#include "tests/app/app_fixture.h"

namespace {

using SnowfallTest = ProgramTest;

TEST_F(SnowfallTest, SeedingGivesWholeHeightsAndDepthsMovedOneStep) {
    for (unsigned seed : {1u, 2u, 12345u}) {
        std::srand(seed);
        SeedSnowfall();
        for (const Flake& flake : snowFlakes) {
            ASSERT_GE(flake.z, -63.0f);
            ASSERT_LE(flake.z, 0.0f);
            ASSERT_EQ(flake.z, std::floor(flake.z));
            if (flake.y == 40.0f) continue;  // seeded at -40, wrapped by the first step
            // One step of -0.1 below a whole number from -39 to 39.
            float whole = static_cast<float>(std::round(flake.y + 0.1f));
            ASSERT_GE(whole, -39.0f);
            ASSERT_LE(whole, 39.0f);
            ASSERT_EQ(flake.y, whole + snowStep);
        }
        EXPECT_EQ(snowFlakes[0].x, 0.0f);
    }
}

TEST_F(SnowfallTest, FlakeRestartsAtTheTopOnItsEightHundredAndFirstStep) {
    snowFlakes[5].y = 40.0f;
    for (int step = 1; step <= 800; ++step) {
        AdvanceSnowfall();
        ASSERT_LT(snowFlakes[5].y, 40.0f) << step;
    }
    EXPECT_GT(snowFlakes[5].y, -40.0f);
    AdvanceSnowfall();
    EXPECT_EQ(snowFlakes[5].y, 40.0f);
}

TEST_F(SnowfallTest, FlakesGatherIntoANarrowBandAroundPhaseZero) {
    for (float phase : {-1.0f, 1.0f}) {
        swayPhase = phase;
        AdvanceSnowfall();
        for (const Flake& flake : snowFlakes) ASSERT_LE(std::fabs(flake.x), 0.1f);
    }
    swayPhase = 40000.0f;
    AdvanceSnowfall();
    EXPECT_EQ(snowFlakes[0].x, 0.0f);
    EXPECT_GT(std::fabs(snowFlakes[300].x), 1.0f);
}

TEST_F(SnowfallTest, SwayPhaseKeepsItsEarlyStepsAndNeverStops) {
    for (int i = 0; i < 32767; ++i) AdvanceSwayPhase();
    EXPECT_EQ(swayPhase, -1.0f);
    AdvanceSwayPhase();
    EXPECT_EQ(swayPhase, 1.0f);

    // Near the bound: the sideways positions carry on as if unbounded.
    swayPhase = 2097150.0f;
    AdvanceSwayPhase();
    AdvanceSwayPhase();
    AdvanceSnowfall();
    double unwrapped = 2097154.0;
    for (int i : {1, 77, 300, 511}) {
        double expected = 24.0 * std::sin(unwrapped * i / 131072.0);
        EXPECT_NEAR(snowFlakes[i].x, expected, 0.02) << i;
    }
    float before = swayPhase;
    AdvanceSwayPhase();
    EXPECT_NEAR(swayPhase - before, 2.0f, 0.1f);
}

}  // namespace
