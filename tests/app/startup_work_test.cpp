// The start-up worker below the seam: the scene it helps to start is the
// very scene started without it, what it prepared is used (no glyph is
// resolved on the program's thread, the music it read is what plays), and a
// picture or music file changed, removed or broken after the worker read it
// gives what the file gives at the call, at start and at every reopening.
#include <GL/gl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/glyph_outlines.h"
#include "platform/linux/startup_work.h"
#include "platform/shared/music_source.h"
#include "platform/shared/sound_control.h"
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
    return EncodeRgbJpeg(rgb, width, height);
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

// The music the scene plays (channel 0) as the sound layer keeps it: its
// pages and how they end. No pages: nothing plays.
struct PlayedMusic {
    std::vector<unsigned char> pages;
    MusicArrival arrival = MusicArrival::bad;
    bool operator==(const PlayedMusic& other) const {
        return pages == other.pages && arrival == other.arrival;
    }
};

PlayedMusic ScenesMusic() {
    PlayedMusic played;
    std::shared_ptr<const MusicSource> music = ChannelMusicForTests(0);
    if (!music) return played;
    played.pages.resize(MusicSourceStoredBytes(*music));
    CopyStoredMusic(*music, 0, played.pages.size(), played.pages.data());
    played.arrival = MusicSourceArrival(*music);
    return played;
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    unsigned char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

// A scratch data folder with both pictures; the music is up to each test.
class PreparedMusicTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        music = ReadBytes(previous + "/data/Cristmas.ogg");
        ASSERT_FALSE(music.empty());
    }
    // A fresh program with both pictures and this music file (none when
    // empty), its start-up prepared with the worker or without.
    void StartWith(bool worker, const std::vector<unsigned char>& musicFile) {
        ResetProgramState();
        WriteFile("data/snow.jpg", PlainJpeg(16, 16, 255, 0, 0));
        WriteFile("data/fon.jpg", PlainJpeg(16, 16, 255, 0, 0));
        std::remove(musicPath);
        if (!musicFile.empty()) WriteFile(musicPath, musicFile);
        HeadlessSetStartupWork(worker);
        PlatformPrepareStartup();
    }
    // Starts the worker (or not) on the music file before, and opens the
    // scene window once the worker is done and the file is after.
    PlayedMusic PlayedAfterChange(bool worker, const std::vector<unsigned char>& before,
                                  const std::vector<unsigned char>& after) {
        StartWith(worker, before);
        WaitForStartupWork();
        std::remove(musicPath);
        if (!after.empty()) WriteFile(musicPath, after);
        EXPECT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
        PlayedMusic played = ScenesMusic();
        // A music file that does not play says nothing, with or without the worker.
        EXPECT_TRUE(HeadlessNotices().empty());
        CloseSceneWindow();
        return played;
    }
    const char* const musicPath = "data/Cristmas.ogg";
    std::vector<unsigned char> music;
};

TEST_F(PreparedMusicTest, TheMusicIsWhatItsFileIsAtTheCall) {
    std::vector<unsigned char> chained = music;  // the music twice: another file that plays
    chained.insert(chained.end(), music.begin(), music.end());
    const std::vector<unsigned char> cut(music.begin(), music.begin() + music.size() / 2);
    std::vector<unsigned char> broken = music;
    broken[0] = 'X';  // no Ogg page at its start
    struct Case {
        const char* name;
        const std::vector<unsigned char>& before;  // what the worker finds; empty: no file
        const std::vector<unsigned char>& after;   // what the call finds; empty: no file
        bool plays;
        MusicArrival arrival;  // when it plays
    };
    const std::vector<unsigned char> none;
    const Case cases[] = {
        {"unchanged", music, music, true, MusicArrival::whole},
        {"replaced", music, chained, true, MusicArrival::whole},
        {"removed", music, none, false, MusicArrival::bad},
        {"made meanwhile", none, music, true, MusicArrival::whole},
        {"broken", broken, broken, false, MusicArrival::bad},
        {"cut short", cut, cut, true, MusicArrival::cutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayedMusic without = PlayedAfterChange(false, c.before, c.after);
        PlayedMusic with = PlayedAfterChange(true, c.before, c.after);
        EXPECT_TRUE(with == without);
        EXPECT_EQ(!without.pages.empty(), c.plays);
        EXPECT_EQ(without.arrival, c.arrival);
    }
}

// The file's stamp is what tells a file unchanged: one written over in
// place with its time put back plays as the worker read it, which shows the
// worker's music is the music that plays.
TEST_F(PreparedMusicTest, ThePreparedMusicIsWhatPlays) {
    std::vector<PlayedMusic> played;
    for (bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "worker" : "no worker");
        StartWith(worker, music);
        WaitForStartupWork();
        struct stat before;
        ASSERT_EQ(stat(musicPath, &before), 0);
        // One byte in the middle damaged: the music stops at that page.
        FILE* file = std::fopen(musicPath, "r+b");
        ASSERT_NE(file, nullptr);
        std::fseek(file, static_cast<long>(music.size() / 2), SEEK_SET);
        std::fputc(music[music.size() / 2] ^ 0xFF, file);
        std::fclose(file);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, musicPath, times, 0), 0);
        ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
        played.push_back(ScenesMusic());
        CloseSceneWindow();
    }
    EXPECT_EQ(played[0].arrival, MusicArrival::cutShort);
    EXPECT_EQ(played[1].arrival, MusicArrival::whole);
}

// Each reopening (Enter) reads the music afresh, by the worker when there is
// one: a file changed while the scene ran is the new music there.
TEST_F(PreparedMusicTest, AReopenedWindowPlaysTheMusicOfTheFileThen) {
    std::vector<unsigned char> chained = music;
    chained.insert(chained.end(), music.begin(), music.end());
    std::vector<PlayedMusic> played[2];
    for (bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "worker" : "no worker");
        StartWith(worker, music);
        ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, false));
        played[worker].push_back(ScenesMusic());
        CloseSceneWindow();
        for (const std::vector<unsigned char>* file : {&chained, &music}) {
            std::remove(musicPath);
            WriteFile(musicPath, *file);
            ASSERT_TRUE(OpenSceneWindow("Solvinter!", 800, 600, 32, true));
            played[worker].push_back(ScenesMusic());
            CloseSceneWindow();
        }
    }
    ASSERT_EQ(played[0].size(), 3u);
    EXPECT_TRUE(played[0] == played[1]);
    EXPECT_FALSE(played[0][0] == played[0][1]);
    EXPECT_TRUE(played[0][0] == played[0][2]);
}

}  // namespace
