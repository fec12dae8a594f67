// The music reaches the sound output from its beginning, and starts from its
// beginning again in the window that a switch opens.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/shared/sound_control.h"
#include "tests/app/app_fixture.h"

namespace {

std::vector<short> DecodeStart(const char* path, size_t samples) {
    std::vector<short> decoded;
    OggVorbis_File file;
    if (ov_fopen(path, &file) != 0) return decoded;
    char buffer[8192];
    int section = 0;
    while (decoded.size() < samples) {
        long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0) break;
        const short* values = reinterpret_cast<const short*>(buffer);
        decoded.insert(decoded.end(), values, values + got / 2);
    }
    ov_clear(&file);
    decoded.resize(std::min(decoded.size(), samples));
    return decoded;
}

std::vector<short> ReadCapture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<short> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Lets the mixing thread write a little of what plays.
void LetItPlay() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }

using MusicOutputTest = ProgramTest;

TEST_F(MusicOutputTest, PlaysFromTheBeginningAndAgainAfterEnter) {
    std::string capture = ::testing::TempDir() + "solvinter-music.raw";
    ReleaseSoundOutput();  // the next start opens the device on the disk driver
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    // About twice real time: enough output for the comparison, without the
    // audio thread decoding flat out beside the scene (slow in sanitizer builds).
    setenv("SDL_DISKAUDIODELAY", "20", 1);

    std::vector<short> firstWindow;
    HeadlessScriptKeyDown(3, KeyEnter);
    HeadlessSetIdleHook([&](int pass) {
        if (pass == 3) {
            LetItPlay();
            firstWindow = ReadCapture(capture);
        }
        if (pass == 6) {
            LetItPlay();
            HeadlessScriptKeyDown(6, KeyEscape);
        }
    });
    HeadlessQueueNoticeAnswer(NoticeNo);
    HeadlessQueueNoticeAnswer(NoticeYes);  // the refused full-screen mode: go on windowed
    HeadlessFailStep(HeadlessDisplayMode);
    EXPECT_EQ(RunWindowed(), 0);
    // The device stays open across the switch, so its file holds both windows.
    ReleaseSoundOutput();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<short> bothWindows = ReadCapture(capture);
    std::remove(capture.c_str());

    const size_t compared = 2 * 8192;  // 8192 stereo frames
    std::vector<short> music = DecodeStart("data/Cristmas.ogg", compared);
    ASSERT_EQ(music.size(), compared);
    int loud = 0;
    for (short value : music)
        if (value > 1000 || value < -1000) ++loud;
    ASSERT_GT(loud, 100);  // the comparison below is not one of silences
    ASSERT_NE(music[0], 0);
    // The output runs silent from its opening until the music starts, and
    // again from the close until the music starts in the new window.
    ASSERT_GT(bothWindows.size(), firstWindow.size());
    size_t silenceAfterClose = firstWindow.size();
    for (size_t zeros = 0; silenceAfterClose < bothWindows.size() && zeros < 4096; ++silenceAfterClose)
        zeros = bothWindows[silenceAfterClose] == 0 ? zeros + 1 : 0;
    for (size_t from : {size_t{0}, silenceAfterClose}) {
        size_t start = from;
        while (start < bothWindows.size() && bothWindows[start] == 0) ++start;
        start -= start % 2;
        ASSERT_GE(bothWindows.size(), start + compared) << "from " << from;
        for (size_t i = 0; i < compared; ++i)
            ASSERT_NEAR(bothWindows[start + i], music[i], 2) << "from " << from << ", sample " << i;
    }
}

}  // namespace
