// Tests of the sound layer (platform/common/sound_mixer.cpp). Output goes
// through SDL's disk audio driver, which writes every mixed frame to a file,
// so what the layer played can be compared frame by frame with a reference
// decode of the same Ogg file by libvorbisfile.
#include "platform/common/sound_control.h"
#include "platform/platform.h"
#include "vorbis_writer.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int mixRate = 44100;
constexpr int channelCount = 32;

struct Fixtures {
    std::string folder;
    std::string tone;        // <folder>/data/tone.ogg
    std::vector<int16_t> toneFrames;  // interleaved left/right, its reference decode
    size_t toneLength = 0;   // frames
};

Fixtures* fixtures = nullptr;

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// 0.3 s of a rising sweep on the left and a falling one on the right, so that
// no stretch of it repeats and a swapped or shifted channel shows.
void WriteToneFixture(const std::string& path)
{
    const size_t frames = mixRate * 3 / 10;
    std::vector<float> left(frames), right(frames);
    double phaseLeft = 0.0, phaseRight = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / frames;
        phaseLeft += 2.0 * M_PI * (300.0 + 900.0 * t) / mixRate;
        phaseRight += 2.0 * M_PI * (1500.0 - 1000.0 * t) / mixRate;
        left[i] = static_cast<float>(0.5 * std::sin(phaseLeft));
        right[i] = static_cast<float>(0.3 * std::sin(phaseRight));
    }
    VorbisWriteSettings settings;
    settings.rate = mixRate;
    ASSERT_TRUE(WriteOggVorbis(path.c_str(), left.data(), right.data(), frames, settings));
}

std::vector<int16_t> DecodeOgg(const std::string& path)
{
    std::vector<int16_t> samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return samples;
    char buffer[8192];
    int section = 0;
    for (;;) {
        long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0) break;
        const int16_t* words = reinterpret_cast<const int16_t*>(buffer);
        samples.insert(samples.end(), words, words + got / 2);
    }
    ov_clear(&file);
    return samples;
}

long FileSize(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Points SDL's audio at the disk driver writing to outputPath. A short I/O
// delay lets the driver run many times faster than real time.
void UseDiskAudio(const std::string& outputPath)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", outputPath.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);
}

// Opens the layer on the disk driver, runs play (which loads and starts
// samples), lets at least framesWanted frames reach the file, closes the layer
// and returns everything that was written, interleaved left/right.
std::vector<int16_t> CaptureOutput(const std::string& name, size_t framesWanted,
                                   const std::function<void()>& play)
{
    std::string outputPath = fixtures->folder + "/" + name + ".raw";
    UseDiskAudio(outputPath);
    EXPECT_TRUE(PlatformSoundInit(mixRate, channelCount, 0));
    play();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FileSize(outputPath) < static_cast<long>(framesWanted * 4) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    PlatformSoundClose();
    std::vector<char> bytes = ReadBytes(outputPath);
    std::remove(outputPath.c_str());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * 2),
              reinterpret_cast<char*>(samples.data()));
    EXPECT_GE(samples.size(), framesWanted * 2) << "the disk driver wrote too little";
    return samples;
}

size_t FirstSoundingFrame(const std::vector<int16_t>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0) return i / 2;
    }
    return samples.size() / 2;
}

// Where the tone starts in the output: the output is silent until the sample
// starts, so the first sounding frames of both line up.
size_t ToneStartIn(const std::vector<int16_t>& output)
{
    size_t outputStart = FirstSoundingFrame(output);
    size_t toneStart = FirstSoundingFrame(fixtures->toneFrames);
    return outputStart >= toneStart ? outputStart - toneStart : 0;
}

// The largest difference between output frames from start on and the
// reference decode of the tone.
int LargestDifferenceFromTone(const std::vector<int16_t>& output, size_t startFrame)
{
    int largest = 0;
    const std::vector<int16_t>& tone = fixtures->toneFrames;
    for (size_t i = 0; i < tone.size(); ++i) {
        size_t at = startFrame * 2 + i;
        if (at >= output.size()) return std::numeric_limits<int>::max();
        largest = std::max(largest, std::abs(output[at] - tone[i]));
    }
    return largest;
}

bool SilentBetween(const std::vector<int16_t>& output, size_t fromFrame, size_t toFrame)
{
    for (size_t i = fromFrame * 2; i < toFrame * 2 && i < output.size(); ++i) {
        if (output[i] != 0) return false;
    }
    return true;
}

class SoundLayer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixtures = new Fixtures;
        char folderTemplate[] = "/tmp/sound_tests_XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        fixtures->folder = folderTemplate;
        mkdir((fixtures->folder + "/data").c_str(), 0700);
        fixtures->tone = fixtures->folder + "/data/tone.ogg";
        WriteToneFixture(fixtures->tone);
        fixtures->toneFrames = DecodeOgg(fixtures->tone);
        fixtures->toneLength = fixtures->toneFrames.size() / 2;
        ASSERT_GT(fixtures->toneLength, 10000u);
    }

    static void TearDownTestSuite()
    {
        std::string command = "rm -rf '" + fixtures->folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        delete fixtures;
        fixtures = nullptr;
    }

    void TearDown() override
    {
        PlatformSoundClose();
        SetSoundVersionForTests(3.73f);
    }
};

TEST_F(SoundLayer, ReportsInterfaceLevelThatTestsCanChange)
{
    EXPECT_EQ(PlatformSoundVersion(), 3.73f);
    SetSoundVersionForTests(3.72f);
    EXPECT_EQ(PlatformSoundVersion(), 3.72f);
    SetSoundVersionForTests(std::nanf(""));
    EXPECT_TRUE(std::isnan(PlatformSoundVersion()));
}

TEST_F(SoundLayer, OneShotSampleReachesTheOutputExactlyOnce)
{
    const size_t length = fixtures->toneLength;
    std::vector<int16_t> output = CaptureOutput("oneshot", 4 * length, [] {
        SampleHandle tone =
            PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopOff, 0, 0);
        ASSERT_NE(tone, nullptr);
        EXPECT_EQ(PlatformSoundPlay(0, tone), 0);
    });
    size_t start = ToneStartIn(output);
    EXPECT_EQ(LargestDifferenceFromTone(output, start), 0);
    EXPECT_TRUE(SilentBetween(output, start + length, start + 3 * length));
}

// The program's own call: slot -1, a relative path written with backslashes,
// forward looping, channel 0.
TEST_F(SoundLayer, LoopingSampleWrapsBackToItsStartWithoutGap)
{
    ASSERT_EQ(chdir(fixtures->folder.c_str()), 0);
    const size_t length = fixtures->toneLength;
    std::vector<int16_t> output = CaptureOutput("loop", 5 * length, [] {
        SampleHandle tone =
            PlatformSoundLoadSample(-1, ".\\data\\tone.ogg", SoundModeLoopNormal, 0, 0);
        ASSERT_NE(tone, nullptr);
        EXPECT_EQ(PlatformSoundPlay(0, tone), 0);
    });
    size_t start = ToneStartIn(output);
    for (size_t pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(LargestDifferenceFromTone(output, start + pass * length), 0) << "pass " << pass;
    }
}

// Loads that must fail give no sample, and playing no sample is silent.
TEST_F(SoundLayer, UnloadableFilesGiveNoSampleAndNothingPlays)
{
    const std::string folder = fixtures->folder;
    std::vector<char> ogg = ReadBytes(fixtures->tone);
    WriteBytes(folder + "/empty.ogg", {});
    WriteBytes(folder + "/headers_cut.ogg", std::vector<char>(ogg.begin(), ogg.begin() + 200));
    std::vector<char> garbage(4000, '\x5a');
    garbage[0] = 'O', garbage[1] = 'g', garbage[2] = 'g', garbage[3] = 'S';
    WriteBytes(folder + "/garbage.ogg", garbage);
    std::string text = "not a sound at all\n";
    WriteBytes(folder + "/text.ogg", std::vector<char>(text.begin(), text.end()));

    const std::vector<std::string> paths = {
        folder + "/missing.ogg", folder + "/empty.ogg", folder + "/headers_cut.ogg",
        folder + "/garbage.ogg", folder + "/text.ogg",  folder,
    };
    std::vector<int16_t> output = CaptureOutput("unloadable", mixRate / 2, [&] {
        for (const std::string& path : paths) {
            for (unsigned mode : {SoundModeLoopOff, SoundModeLoopNormal}) {
                SampleHandle sample = PlatformSoundLoadSample(-1, path.c_str(), mode, 0, 0);
                EXPECT_EQ(sample, nullptr) << path;
                EXPECT_EQ(PlatformSoundPlay(0, sample), -1) << path;
            }
        }
    });
    EXPECT_TRUE(SilentBetween(output, 0, output.size() / 2));
}

// offset and length pick the sound out of a larger file.
TEST_F(SoundLayer, LoadsTheByteRangeGivenByOffsetAndLength)
{
    const std::string wrapped = fixtures->folder + "/wrapped.bin";
    std::vector<char> ogg = ReadBytes(fixtures->tone);
    std::vector<char> bytes;
    bytes.reserve(1000 + ogg.size() + 500);
    bytes.insert(bytes.end(), 1000, '\x11');
    bytes.insert(bytes.end(), ogg.begin(), ogg.end());
    bytes.insert(bytes.end(), 500, '\x22');
    WriteBytes(wrapped, bytes);
    const int oggSize = static_cast<int>(ogg.size());

    struct Case {
        int offset, length;
        bool loads;
    };
    const Case cases[] = {
        {1000, oggSize, true},
        {0, 0, false},          // the whole file starts with junk
        {1000, 200, false},     // cut inside the headers
        {-5, oggSize, false},
        {1000 + oggSize + 500, 10, false},  // past the end
    };
    UseDiskAudio(fixtures->folder + "/range.raw");
    ASSERT_TRUE(PlatformSoundInit(mixRate, channelCount, 0));
    for (const Case& c : cases) {
        SampleHandle sample =
            PlatformSoundLoadSample(-1, wrapped.c_str(), SoundModeLoopOff, c.offset, c.length);
        EXPECT_EQ(sample != nullptr, c.loads) << "offset " << c.offset << " length " << c.length;
    }
    PlatformSoundClose();
    std::remove((fixtures->folder + "/range.raw").c_str());
}

TEST_F(SoundLayer, RefusesChannelsOutsideTheOpenedRange)
{
    UseDiskAudio(fixtures->folder + "/channels.raw");
    ASSERT_TRUE(PlatformSoundInit(mixRate, 4, 0));
    SampleHandle tone = PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopOff, 0, 0);
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(PlatformSoundPlay(4, tone), -1);
    EXPECT_EQ(PlatformSoundPlay(-2, tone), -1);
    EXPECT_EQ(PlatformSoundPlay(3, tone), 3);
    int anyChannel = PlatformSoundPlay(-1, tone);
    EXPECT_TRUE(anyChannel >= 0 && anyChannel < 3) << anyChannel;
    PlatformSoundClose();
    std::remove((fixtures->folder + "/channels.raw").c_str());
}

TEST_F(SoundLayer, FailsToStartWithoutAWorkingDriverAndLeavesNothingOpen)
{
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    EXPECT_FALSE(PlatformSoundInit(mixRate, channelCount, 0));
    EXPECT_EQ(PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopNormal, 0, 0),
              nullptr);
    EXPECT_EQ(PlatformSoundPlay(0, nullptr), -1);
    PlatformSoundClose();

    // Everything the failed start began was undone: a normal start still works.
    std::vector<int16_t> output = CaptureOutput("after_failure", 2 * fixtures->toneLength, [] {
        SampleHandle tone =
            PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopOff, 0, 0);
        EXPECT_EQ(PlatformSoundPlay(0, tone), 0);
    });
    EXPECT_EQ(LargestDifferenceFromTone(output, ToneStartIn(output)), 0);
}

// Closing twice (or before any start) does nothing, a closed layer loads
// nothing, and the layer starts again after a close, as after every switch
// between full screen and window.
TEST_F(SoundLayer, ClosesHarmlesslyAndStartsAgainAfterClose)
{
    PlatformSoundClose();
    for (int round = 0; round < 2; ++round) {
        std::vector<int16_t> output =
            CaptureOutput("round" + std::to_string(round), 2 * fixtures->toneLength, [] {
                // A second start while open begins afresh and still plays.
                EXPECT_TRUE(PlatformSoundInit(mixRate, channelCount, 0));
                SampleHandle tone =
                    PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopNormal, 0, 0);
                EXPECT_EQ(PlatformSoundPlay(0, tone), 0);
            });
        EXPECT_EQ(LargestDifferenceFromTone(output, ToneStartIn(output)), 0) << "round " << round;
        PlatformSoundClose();
        EXPECT_EQ(PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopOff, 0, 0),
                  nullptr);
    }
}

}  // namespace
