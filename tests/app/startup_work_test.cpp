// The start-up worker below the seam: the scene it helps to start is the
// very scene started without it, what it prepared is used (no glyph is
// resolved on the program's thread), and a picture file changed, removed or
// broken after the worker read it gives what the file gives at the call, at
// start and at every reopening.
#include <GL/gl.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/glyph_outlines.h"
#include "platform/linux/startup_work.h"
#include "scene/frame.h"
#include "scene/scene_window.h"
#include "scene/snowfall.h"
#include "tests/app/app_fixture.h"

namespace {

using StartupWorkTest = ProgramTest;

uint64_t HashPixels(const HeadlessFrame& frame) {
    uint64_t hash = 1469598103934665603ull;  // 64-bit FNV-1a, as the reference frame's
    for (unsigned char byte : frame.rgba) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Opens the scene window as the entry does, the worker on or off, and
// returns the hash of the reference frame (reference_frame_test.cpp).
uint64_t ReferenceFrameHash(bool worker) {
    HeadlessSetStartupWork(worker);
    PlatformPrepareStartup();
    EXPECT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
    std::srand(2027);
    SeedSnowfall();
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(RenderFrame());
    uint64_t hash = HashPixels(HeadlessReadBuffer());
    CloseSceneWindow();
    return hash;
}

TEST_F(StartupWorkTest, TheSceneIsTheSameWithAndWithoutTheWorker) {
    for (bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "worker" : "no worker");
        ResetProgramState();
        EXPECT_EQ(ReferenceFrameHash(worker), referenceFrameHash);
        EXPECT_TRUE(HeadlessNotices().empty());
    }
    // The whole program, call by call, as the entry runs it.
    std::vector<std::vector<std::string>> logs;
    for (bool worker : {false, true}) {
        ResetProgramState();
        HeadlessSetStartupWork(worker);
        HeadlessSetIdlePassLimit(3);
        EXPECT_EQ(RunWindowed(), 0);
        logs.push_back(HeadlessCallLog());
    }
    EXPECT_EQ(logs[0], logs[1]);
}

TEST_F(StartupWorkTest, TheProgramsThreadResolvesNoGlyphTheWorkerResolved) {
    for (bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "worker" : "no worker");
        ResetProgramState();
        ForgetKeptGlyphs();
        HeadlessSetStartupWork(worker);
        PlatformPrepareStartup();
        WaitForStartupWork();
        unsigned long before = ResolvedGlyphCount();
        ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
        unsigned long resolvedHere = ResolvedGlyphCount() - before;
        if (worker)
            EXPECT_EQ(resolvedHere, 0u);
        else
            EXPECT_EQ(resolvedHere, 256u);
        CloseSceneWindow();
    }
}

// A scratch folder with a data folder, made the current directory.
using PreparedPictureTest = DataFolderTest;

// A JPEG of one colour.
std::vector<unsigned char> PlainJpeg(int width, int height, unsigned char red, unsigned char green,
                                     unsigned char blue) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = red;
        rgb[i + 1] = green;
        rgb[i + 2] = blue;
    }
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_444, 100, 0);
    std::vector<unsigned char> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return bytes;
}

void WriteFile(const char* path, const std::vector<unsigned char>& bytes) {
    FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The red byte of the first texel of a texture's base level; -1 for none.
int FirstTexelRed(unsigned texture) {
    if (!texture) return -1;
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels.empty() ? -1 : texels[0];
}

TEST_F(PreparedPictureTest, APictureIsWhatItsFileIsAtTheCall) {
    // Decoded, the red is 254.
    const std::vector<unsigned char> red = PlainJpeg(16, 16, 255, 0, 0);
    const std::vector<unsigned char> black = PlainJpeg(32, 32, 0, 0, 0);
    struct Case {
        const char* name;
        std::vector<unsigned char> before;  // what the worker finds; empty: no file
        std::vector<unsigned char> after;   // what the call finds; empty: no file
        int red;                            // the background's first texel, -1: no texture
    };
    const std::vector<unsigned char> broken(red.begin(), red.begin() + red.size() / 2);
    const Case cases[] = {
        {"unchanged", red, red, 254},     {"replaced", red, black, 0},    {"removed", red, {}, -1},
        {"made meanwhile", {}, red, 254}, {"broken", broken, broken, -1},
    };
    for (const Case& c : cases) {
        for (bool worker : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (worker ? ", worker" : ", no worker"));
            ResetProgramState();
            std::remove("data/fon.jpg");
            WriteFile("data/snow.jpg", red);
            if (!c.before.empty()) WriteFile("data/fon.jpg", c.before);
            HeadlessSetStartupWork(worker);
            PlatformPrepareStartup();
            WaitForStartupWork();
            std::remove("data/fon.jpg");
            if (!c.after.empty()) WriteFile("data/fon.jpg", c.after);
            ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
            // A failing picture says so between the 0.3 and the 0.7 bar.
            const auto& log = HeadlessCallLog();
            int notice = FirstCall("Notice Error: Failed to load data...");
            if (c.red < 0) {
                ASSERT_GE(notice, 0);
                EXPECT_EQ(HeadlessNotices().size(), 1u);
                int swaps = 0;
                for (int i = 0; i < notice; ++i) swaps += log[i] == "SwapBuffers";
                EXPECT_EQ(swaps, 2);
            } else {
                EXPECT_EQ(notice, -1);
            }
            EXPECT_EQ(FirstTexelRed(backdropTexture), c.red);
            CloseSceneWindow();
        }
    }
}

// Each reopening (Enter) has its pictures decoded afresh, by the worker when
// there is one: a file changed while the scene ran is the new picture there.
TEST_F(PreparedPictureTest, AReopenedWindowHasThePictureOfTheFileThen) {
    for (bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "worker" : "no worker");
        ResetProgramState();
        WriteFile("data/snow.jpg", PlainJpeg(16, 16, 255, 0, 0));
        WriteFile("data/fon.jpg", PlainJpeg(16, 16, 255, 0, 0));
        HeadlessSetStartupWork(worker);
        PlatformPrepareStartup();
        ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
        EXPECT_EQ(FirstTexelRed(backdropTexture), 254);
        CloseSceneWindow();
        for (int red : {0, 254}) {
            std::remove("data/fon.jpg");
            WriteFile("data/fon.jpg", PlainJpeg(16, 16, static_cast<unsigned char>(red), 0, 0));
            ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, true));
            EXPECT_EQ(FirstTexelRed(backdropTexture), red);
            CloseSceneWindow();
        }
        EXPECT_TRUE(HeadlessNotices().empty());
    }
}

}  // namespace
