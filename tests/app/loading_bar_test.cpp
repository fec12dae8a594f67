// The loading bar: four stages on dark blue, the fill's right edge exact, and
// nothing of one bar left in the next.
#include <vector>

#include "scene/scene_window.h"
#include "scene/startup.h"
#include "tests/app/app_fixture.h"

namespace {

using LoadingBarTest = ProgramTest;

bool IsWhite(const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }
bool IsDarkBlue(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 153; }

TEST_F(LoadingBarTest, FillEdgeTruncatesFromDoublePrecision) {
    EXPECT_EQ(LoadingBarFillRight(0.0f), 95);
    EXPECT_EQ(LoadingBarFillRight(0.3f), 278);
    EXPECT_EQ(LoadingBarFillRight(0.7f), 521);
    EXPECT_EQ(LoadingBarFillRight(1.0f), 705);
}

TEST_F(LoadingBarTest, FourBarsOnDarkBlueWithTheirFillEdges) {
    std::vector<HeadlessFrame> bars;
    HeadlessSetPresentHook([&](int) { bars.push_back(HeadlessLastPresented()); });
    ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
    ASSERT_GE(bars.size(), 4u);

    const int fillRight[4] = {95, 278, 521, 705};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const HeadlessFrame& bar = bars[i];
        ASSERT_EQ(bar.width, 800);
        // Outline: the rows 33 and 42 bound it; the middle row of the fill is 37.
        EXPECT_TRUE(IsWhite(bar.At(400, 33)));
        EXPECT_TRUE(IsWhite(bar.At(400, 41)));
        EXPECT_TRUE(IsDarkBlue(bar.At(400, 45)));
        EXPECT_TRUE(IsDarkBlue(bar.At(400, 30)));
        EXPECT_TRUE(IsDarkBlue(bar.At(10, 300)));
        EXPECT_TRUE(IsDarkBlue(bar.At(790, 590)));
        // Fill: white up to its right edge, dark blue past it (inside the outline).
        if (fillRight[i] > 95) {
            EXPECT_TRUE(IsWhite(bar.At(fillRight[i] - 1, 37)));
        }
        if (fillRight[i] > 95 && fillRight[i] < 705) {
            EXPECT_TRUE(IsDarkBlue(bar.At(fillRight[i], 37)));
            EXPECT_TRUE(IsDarkBlue(bar.At(703, 37)));
        }
    }
    // The first bar is the outline alone.
    EXPECT_TRUE(IsDarkBlue(bars[0].At(97, 37)));
    CloseSceneWindow();
}

}  // namespace
