// The year model's display list: the state it leaves behind, the plain lit
// mesh without texturing, and the swing as frames show it.
#include <GL/gl.h>

#include <cstring>

#include "assets/picture_texture.h"
#include "scene/frame.h"
#include "scene/render_state.h"
#include "scene/scene_window.h"
#include "scene/snowfall.h"
#include "scene/year_mesh.h"
#include "scene/year_model.h"
#include "tests/app/app_fixture.h"

namespace {

class YearModelTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
    }
    void TearDown() override {
        CloseSceneWindow();
        ProgramTest::TearDown();
    }
};

TEST_F(YearModelTest, ListLeavesTheBackdropBoundAndGenerationOff) {
    ASSERT_NE(backdropTexture, 0u);
    glBindTexture(GL_TEXTURE_2D, snowTexture);
    glCallList(yearModelList);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), backdropTexture);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    GLint mode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_SPHERE_MAP);
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_SPHERE_MAP);
    EXPECT_EQ(yearNormalCount, 3 * yearFaceCount);
}

TEST_F(YearModelTest, WithoutTexturingItDrawsThePlainLitMesh) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PlaceSceneCamera();
    glScalef(7.0f, 7.0f, 7.0f);
    glCallList(yearModelList);
    HeadlessFrame frame = HeadlessReadBuffer();
    int lit = 0;
    int grey = 0;
    for (int y = 0; y < frame.height; y += 3)
        for (int x = 0; x < frame.width; x += 3) {
            const unsigned char* p = frame.At(x, y);
            if (p[0] + p[1] + p[2] == 0) continue;
            ++lit;
            if (p[0] == p[1] && p[1] == p[2]) ++grey;
        }
    // About a quarter of the width in the middle is covered (less for a
    // year of slender numerals), all of it in the lit white of the current
    // colour.
    EXPECT_GT(lit, 1500);
    EXPECT_EQ(grey, lit);
    // Nothing of it reaches the top or bottom quarter of the view.
    EXPECT_EQ(frame.At(400, 20)[0], 0);
    EXPECT_EQ(frame.At(400, 580)[0], 0);
}

TEST_F(YearModelTest, FirstTwoFramesDrawItUnturnedAndTheThirdTurned) {
    // Flakes in the viewer's own plane are never seen: the model stands alone
    // in the top of the view (the verse drifts in the lower half).
    for (Flake& flake : snowFlakes) flake.z = 0.0f;
    std::vector<std::vector<unsigned char>> tops;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(RenderFrame());
        HeadlessFrame pixels = HeadlessReadBuffer();
        size_t rowBytes = 4u * static_cast<size_t>(pixels.width);
        size_t topRows = static_cast<size_t>(pixels.height) / 4;
        tops.emplace_back(pixels.rgba.end() - topRows * rowBytes, pixels.rgba.end());
    }
    auto differing = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int count = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            if (std::memcmp(&a[i], &b[i], 3) != 0) ++count;
        return count;
    };
    int unturned = differing(tops[0], tops[1]);
    int turned = differing(tops[1], tops[2]);
    // Only the first frame's panel writes depth, so the odd wall fragment
    // lying exactly in the panel's plane is discarded there alone.
    EXPECT_LE(unturned, 20);
    EXPECT_GT(turned, 100);
}

}  // namespace
