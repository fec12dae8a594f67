// Picture textures: loading from the current directory, the colours and
// orientation GL receives, and failures that change nothing.
#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/picture_texture.h"
#include "scene/frame.h"
#include "scene/scene_window.h"
#include "tests/app/app_fixture.h"

namespace {

// Runs a test inside a fresh temporary folder holding a data folder.
class TextureTest : public DataFolderTest {
protected:
    // A JPEG whose top half is red and bottom half blue.
    static std::vector<unsigned char> TwoColourJpeg(int width, int height) {
        std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &rgb[3 * (y * width + x)];
                bool top = y < height / 2;
                p[0] = top ? 255 : 0;
                p[1] = 0;
                p[2] = top ? 0 : 255;
            }
        return EncodeRgbJpeg(rgb, width, height);
    }
    void OpenWindow() { ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false)); }
};

// The data folder is left empty, so both loads fail: one notice each, both names at 0, and the
// scene still draws.
TEST_F(TextureTest, StartedElsewhereBothLoadsFailWithTwoNoticesAndTheSceneRuns) {
    OpenWindow();
    const auto& notices = HeadlessNotices();
    ASSERT_EQ(notices.size(), 2u);
    for (const HeadlessNotice& notice : notices) {
        EXPECT_EQ(notice.text, "Failed to load data...");
        EXPECT_EQ(notice.caption, "Error");
        EXPECT_EQ(notice.icon, NoticeIconError);
        EXPECT_EQ(notice.buttons, NoticeButtonsOk);
    }
    EXPECT_EQ(snowTexture, 0u);
    EXPECT_EQ(backdropTexture, 0u);
    EXPECT_EQ(HeadlessPresentCount(), 4);  // the bars after the notices still came
    EXPECT_TRUE(RenderFrame());
    CloseSceneWindow();
}

TEST_F(TextureTest, PictureReachesGlUprightInRedGreenBlue) {
    WriteFile("data/picture.jpg", TwoColourJpeg(300, 200));  // sides not powers of two
    OpenWindow();
    unsigned texture = 0;
    ASSERT_TRUE(LoadPictureTexture("data\\picture.jpg", &texture));
    ASSERT_NE(texture, 0u);
    // A successful load leaves the new texture bound. The size and pixel queries below read
    // whatever is bound, so they depend on this too.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), texture);
    // The size is asked of GL and not taken as 300 by 200, so the test holds whatever size the
    // loader uploads.
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    ASSERT_GT(width * height, 0);
    std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Both samples lie in the middle column, on the third row from either end, well away from the
    // border between red and blue. At 300 by 200 the bottom one would start at byte 4 * (2 * 300 +
    // 150) = 3000.
    const unsigned char* bottom = &texels[4 * (2 * width + width / 2)];
    const unsigned char* top = &texels[4 * ((height - 3) * width + width / 2)];
    EXPECT_LT(bottom[0], 20);
    EXPECT_GT(bottom[2], 235);  // t = 0 is the picture's bottom row: blue
    EXPECT_GT(top[0], 235);
    EXPECT_LT(top[2], 20);  // the top row: red
    CloseSceneWindow();
}

TEST_F(TextureTest, BadFilesFailWithoutTouchingTheNameOrTheBinding) {
    std::vector<unsigned char> good = TwoColourJpeg(64, 64);
    std::vector<unsigned char> truncated(good.begin(), good.begin() + good.size() / 3);
    std::vector<unsigned char> corrupt = good;
    // Every seventh byte from 200 on is overwritten with the low eight bits of its index, so index
    // 256 receives 0. The start of the file and its two-byte end marker stay intact, so it still
    // begins and ends like a JPEG.
    for (size_t i = 200; i < corrupt.size() - 2; i += 7) corrupt[i] = static_cast<unsigned char>(i);
    const std::string text = "this is not a picture";
    WriteFile("data/empty.jpg", {});
    WriteFile("data/truncated.jpg", truncated);
    WriteFile("data/corrupt.jpg", corrupt);
    WriteFile("data/text.jpg", std::vector<unsigned char>(text.begin(), text.end()));
    ASSERT_EQ(mkfifo("data/fifo.jpg", 0600), 0);  // must not block the loader
    OpenWindow();
    unsigned kept = 0;
    // This texture serves as a marker: it must still be bound after every failed load below.
    glGenTextures(1, &kept);
    glBindTexture(GL_TEXTURE_2D, kept);

    std::string longName(300, 'x');
    for (const char* path : {"data\\missing.jpg", "data\\empty.jpg", "data\\truncated.jpg",
                             "data\\corrupt.jpg", "data\\text.jpg", "data\\fifo.jpg",
                             "http://example.invalid/a.jpg", "data/http://snow.jpg", longName.c_str()}) {
        SCOPED_TRACE(path);
        // An arbitrary non-zero number shows that a failure leaves the caller's variable alone and
        // does not even set it to 0.
        unsigned texture = 4242;
        EXPECT_FALSE(LoadPictureTexture(path, &texture));
        EXPECT_EQ(texture, 4242u);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<unsigned>(bound), kept);
    }
    CloseSceneWindow();
}

TEST_F(TextureTest, BitmapFailureReleasesThePictureAndFails) {
    WriteFile("data/picture.jpg", TwoColourJpeg(32, 32));
    OpenWindow();
    // Armed after the opening, so that it strikes the load below and not one made while the window
    // opens.
    HeadlessFailStep(HeadlessCreateBitmap);
    unsigned texture = 7;
    EXPECT_FALSE(LoadPictureTexture("data\\picture.jpg", &texture));
    EXPECT_EQ(texture, 7u);
    CloseSceneWindow();
}

TEST_F(TextureTest, FailedSnowPictureDoesNotStopTheBackground) {
    WriteFile("data/fon.jpg", TwoColourJpeg(64, 48));
    OpenWindow();
    ASSERT_EQ(HeadlessNotices().size(), 1u);
    EXPECT_EQ(snowTexture, 0u);
    EXPECT_NE(backdropTexture, 0u);
    CloseSceneWindow();
}

// Only the program's own names are turned into this system's paths; the
// working folder's name is used as it is, backslashes and all.
TEST_F(TextureTest, WorkingFolderWhoseNameHoldsBackslashes) {
    for (const char* name : {"back\\slash", "\\leading", "trailing\\", "two\\back\\slashes"}) {
        SCOPED_TRACE(name);
        std::string inner = folder + "/" + name;
        ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
        ASSERT_EQ(chdir(inner.c_str()), 0);
        ASSERT_EQ(mkdir("data", 0700), 0);
        WriteFile("data/snow.jpg", TwoColourJpeg(16, 16));
        WriteFile("data/fon.jpg", TwoColourJpeg(64, 48));
        OpenWindow();
        EXPECT_TRUE(HeadlessNotices().empty());
        EXPECT_NE(snowTexture, 0u);
        EXPECT_NE(backdropTexture, 0u);
        // The next round expects an empty notice list and opens a window of its own, so the
        // program state must start afresh here.
        ResetProgramState();
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
}

// Texture names belong to the context that made them. After Enter a picture
// that can no longer be read must leave its name at 0, not at a number that
// the new context has given to the other picture.
TEST_F(TextureTest, ReopenedWindowKeepsNoNameFromTheClosedOne) {
    WriteFile("data/snow.jpg", TwoColourJpeg(16, 16));
    WriteFile("data/fon.jpg", TwoColourJpeg(64, 48));
    OpenWindow();
    ASSERT_NE(snowTexture, 0u);
    ASSERT_NE(backdropTexture, 0u);
    CloseSceneWindow();
    EXPECT_EQ(snowTexture, 0u);
    EXPECT_EQ(backdropTexture, 0u);

    ASSERT_EQ(std::remove("data/snow.jpg"), 0);
    OpenWindow();
    // Both pictures loaded the first time, so the single notice comes from the second opening,
    // where snow.jpg is gone.
    EXPECT_EQ(HeadlessNotices().size(), 1u);
    EXPECT_EQ(snowTexture, 0u);
    EXPECT_NE(backdropTexture, 0u);
    CloseSceneWindow();
}

}  // namespace
