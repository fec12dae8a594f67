// Tests of the sound layer (platform/shared/sound_mixer.cpp and
// music_stream.cpp). Output goes through SDL's disk audio driver, which
// writes every mixed frame to a file, so what the layer played can be
// compared frame by frame with a reference decode of the same Ogg file by
// libvorbisfile.
#include "ogg_test_files.h"
#include "platform/platform.h"
#include "platform/shared/music_source.h"
#include "platform/shared/sound_control.h"
#include "platform/shared/sound_mixer.h"
#include "vorbis_writer.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int mixRate = 44100;
constexpr int channelCount = 32;

struct Fixtures {
    std::string folder;
    std::string tone;                 // <folder>/data/tone.ogg
    std::vector<int16_t> toneFrames;  // interleaved left/right, its reference decode
    size_t toneLength = 0;            // frames
};

Fixtures* fixtures = nullptr;

long FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Points SDL's audio at the disk driver writing to outputPath. A short I/O
// delay lets the driver run many times faster than real time.
void UseDiskAudio(const std::string& outputPath) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", outputPath.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);
}

// Starts the layer on a freshly opened disk-driver device of its own (the
// layer otherwise keeps its device, and its output file, from one start to
// the next) and returns the path of the file it writes.
std::string StartCapture(const std::string& name) {
    std::string outputPath = fixtures->folder + "/" + name + ".raw";
    ReleaseSoundOutput();
    UseDiskAudio(outputPath);
    EXPECT_TRUE(PlatformSoundInit(mixRate, channelCount, 0));
    return outputPath;
}

// Waits until frames more frames have reached the file (20 s at most), so
// that a slow load (a sanitizer build on a busy machine) cannot use up the
// wait before anything plays.
void WaitForMoreFrames(const std::string& outputPath, size_t frames) {
    long target = std::max(FileSize(outputPath), 0L) + static_cast<long>(frames * 4);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FileSize(outputPath) < target && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Closes the layer and its device and returns everything written,
// interleaved left/right.
std::vector<int16_t> FinishCapture(const std::string& outputPath) {
    ReleaseSoundOutput();
    std::vector<char> bytes = ReadBytes(outputPath);
    std::remove(outputPath.c_str());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * 2),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

// Opens the layer on the disk driver, runs play (which loads and starts
// samples), lets at least framesWanted frames reach the file, closes the layer
// and returns everything that was written, interleaved left/right.
std::vector<int16_t> CaptureOutput(const std::string& name, size_t framesWanted,
                                   const std::function<void()>& play) {
    std::string outputPath = StartCapture(name);
    play();
    WaitForMoreFrames(outputPath, framesWanted);
    std::vector<int16_t> samples = FinishCapture(outputPath);
    EXPECT_GE(samples.size(), framesWanted * 2) << "the disk driver wrote too little";
    return samples;
}

size_t FirstSoundingFrame(const std::vector<int16_t>& samples, size_t fromFrame = 0) {
    for (size_t i = fromFrame * 2; i < samples.size(); ++i) {
        if (samples[i] != 0) return i / 2;
    }
    return samples.size() / 2;
}

// Where the tone starts in the output: the output is silent until the sample
// starts, so the first sounding frames of both line up.
size_t ToneStartIn(const std::vector<int16_t>& output, size_t fromFrame = 0) {
    size_t outputStart = FirstSoundingFrame(output, fromFrame);
    size_t toneStart = FirstSoundingFrame(fixtures->toneFrames);
    return outputStart >= toneStart ? outputStart - toneStart : 0;
}

// The largest difference between output frames from start on and the
// reference decode of the tone. Our decoder and the reference one (libvorbis)
// round the last bit differently, so equal audio differs by a step or two.
constexpr int decoderTolerance = 2;

int LargestDifferenceFromTone(const std::vector<int16_t>& output, size_t startFrame) {
    int largest = 0;
    const std::vector<int16_t>& tone = fixtures->toneFrames;
    for (size_t i = 0; i < tone.size(); ++i) {
        size_t at = startFrame * 2 + i;
        if (at >= output.size()) return std::numeric_limits<int>::max();
        largest = std::max(largest, std::abs(output[at] - tone[i]));
    }
    return largest;
}

bool SilentBetween(const std::vector<int16_t>& output, size_t fromFrame, size_t toFrame) {
    for (size_t i = fromFrame * 2; i < toFrame * 2 && i < output.size(); ++i) {
        if (output[i] != 0) return false;
    }
    return true;
}

int OpenDescriptorCount() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder)) ++count;
        closedir(folder);
    }
    return count;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// A RIFF WAVE file of 16-bit stereo silence-free PCM.
std::vector<char> WaveFile() {
    const uint32_t frames = 4410, dataBytes = frames * 4;
    std::vector<char> wave;
    auto put = [&wave](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wave.push_back(static_cast<char>(value >> (8 * i)));
    };
    wave.insert(wave.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    wave.insert(wave.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4), put(1, 2), put(2, 2), put(mixRate, 4), put(mixRate * 4, 4), put(4, 2), put(16, 2);
    wave.insert(wave.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (uint32_t i = 0; i < frames * 2; ++i) put(static_cast<uint32_t>((i * 997) % 20000), 2);
    return wave;
}

// A first Ogg page that carries an Opus stream instead of Vorbis.
std::vector<char> OggOpusStart() {
    std::vector<char> page = {'O', 'g', 'g', 'S', 0, 2};
    page.resize(26, 0);
    page.push_back(1);   // one segment
    page.push_back(19);  // of 19 bytes: the Opus identification header
    const char head[] = {'O',
                         'p',
                         'u',
                         's',
                         'H',
                         'e',
                         'a',
                         'd',
                         1,
                         2,
                         0x38,
                         1,
                         static_cast<char>(0x80),
                         static_cast<char>(0xbb),
                         0,
                         0,
                         0,
                         0,
                         0};
    page.insert(page.end(), head, head + sizeof head);
    page.resize(4000, 'x');
    return page;
}

// Counts the upward zero crossings of one side of the output per second.
double MeasuredFrequency(const std::vector<int16_t>& output, int side, size_t fromFrame, size_t toFrame) {
    int crossings = 0;
    for (size_t i = fromFrame + 1; i < toFrame; ++i) {
        if (output[2 * (i - 1) + side] < 0 && output[2 * i + side] >= 0) ++crossings;
    }
    return crossings * static_cast<double>(mixRate) / static_cast<double>(toFrame - fromFrame);
}

class SoundLayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fixtures = new Fixtures;
        char folderTemplate[] = "/tmp/sound_tests_XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        fixtures->folder = folderTemplate;
        mkdir((fixtures->folder + "/data").c_str(), 0700);
        fixtures->tone = fixtures->folder + "/data/tone.ogg";
        ASSERT_TRUE(WriteToneFixture(fixtures->tone));
        fixtures->toneFrames = DecodeOgg(fixtures->tone);
        fixtures->toneLength = fixtures->toneFrames.size() / 2;
        ASSERT_GT(fixtures->toneLength, 10000u);
    }

    static void TearDownTestSuite() {
        std::string command = "rm -rf '" + fixtures->folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        delete fixtures;
        fixtures = nullptr;
    }

    void TearDown() override {
        ReleaseSoundOutput();
        SetSoundVersionForTests(3.73f);
    }
};

TEST_F(SoundLayer, ReportsInterfaceLevelThatTestsCanChange) {
    EXPECT_EQ(PlatformSoundVersion(), 3.73f);
    SetSoundVersionForTests(3.72f);
    EXPECT_EQ(PlatformSoundVersion(), 3.72f);
    SetSoundVersionForTests(std::nanf(""));
    EXPECT_TRUE(std::isnan(PlatformSoundVersion()));
}

TEST_F(SoundLayer, OneShotSampleReachesTheOutputExactlyOnce) {
    const size_t length = fixtures->toneLength;
    std::vector<int16_t> output = CaptureOutput("oneshot", 4 * length, [] {
        SampleHandle tone = PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopOff, 0, 0);
        ASSERT_NE(tone, nullptr);
        EXPECT_EQ(PlatformSoundPlay(0, tone), 0);
    });
    size_t start = ToneStartIn(output);
    EXPECT_LE(LargestDifferenceFromTone(output, start), decoderTolerance);
    EXPECT_TRUE(SilentBetween(output, start + length, start + 3 * length));
}

// The program's own call: slot -1, a relative path written with backslashes,
// forward looping, channel 0. Every pass matches the whole tone from its
// first frame, so the wrap adds or drops nothing.
TEST_F(SoundLayer, LoopingSampleWrapsBackToItsStartWithoutGap) {
    ASSERT_EQ(chdir(fixtures->folder.c_str()), 0);
    const size_t length = fixtures->toneLength;
    std::vector<int16_t> output = CaptureOutput("loop", 5 * length, [] {
        SampleHandle tone = PlatformSoundLoadSample(-1, ".\\data\\tone.ogg", SoundModeLoopNormal, 0, 0);
        ASSERT_NE(tone, nullptr);
        EXPECT_EQ(PlatformSoundPlay(0, tone), 0);
    });
    size_t start = ToneStartIn(output);
    for (size_t pass = 0; pass < 3; ++pass) {
        EXPECT_LE(LargestDifferenceFromTone(output, start + pass * length), decoderTolerance)
            << "pass " << pass;
    }
}

// Anything but Ogg Vorbis music that a file can hold, and files that can
// never be read to their end, give no sample at once, leave no descriptor
// open, and playing the missing sample is silent.
TEST_F(SoundLayer, UnloadableFilesGiveNoSampleAndNothingPlays) {
    const std::string folder = fixtures->folder + "/unloadable";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::vector<char> ogg = ReadBytes(fixtures->tone);
    std::vector<char> garbage(4000, '\x5a');
    std::memcpy(garbage.data(), "OggS", 4);
    std::string text = "not a sound at all\n";
    const std::pair<const char*, std::vector<char>> files[] = {
        {"empty.ogg", {}},
        {"headers_cut.ogg", std::vector<char>(ogg.begin(), ogg.begin() + 200)},
        // Found by fuzzing: the first page's header without its segment table.
        {"page_header_only.ogg", std::vector<char>(ogg.begin(), ogg.begin() + 27)},
        {"garbage.ogg", garbage},
        {"text.ogg", std::vector<char>(text.begin(), text.end())},
        // 50 ms of 440 Hz: sox -n -r 8000 -c 1 -b 16 tone.flac synth 0.05 sine 440
        {"flac.ogg", ReadBytes(SOUND_FIXTURES "/tone.flac")},
        {"wave.ogg", WaveFile()},
        {"opus.ogg", OggOpusStart()},
        {"too_long.ogg", WithLastGranule(ogg, uint64_t{31} * 60 * mixRate)},
        {"length_unknown.ogg", WithLastGranule(ogg, ~uint64_t{0})},
        // Found by fuzzing: a comment length of 4 GB; a bad sparse codebook
        // (whose memory the decoder used to leak); a codebook of 16 million
        // entries that took the decoder most of a minute and 200 MB to open.
        {"comment_length.ogg", ReadBytes(SOUND_FIXTURES "/fuzz_comment_length.ogg")},
        {"sparse_codebook.ogg", ReadBytes(SOUND_FIXTURES "/fuzz_sparse_codebook.ogg")},
        {"huge_codebook.ogg", ReadBytes(SOUND_FIXTURES "/fuzz_huge_codebook.ogg")},
    };
    std::vector<std::string> paths = {folder + "/missing.ogg", folder};
    for (const auto& file : files) {
        WriteBytes(folder + "/" + file.first, file.second);
        paths.push_back(folder + "/" + file.first);
    }
    for (size_t size = 4; size <= 11; ++size) {
        std::string path = folder + "/short" + std::to_string(size) + ".ogg";
        WriteBytes(path, std::vector<char>(ogg.begin(), ogg.begin() + static_cast<long>(size)));
        paths.push_back(path);
    }
    // Reading either of these would never end (or block start-up).
    ASSERT_EQ(symlink("/dev/zero", (folder + "/zero.ogg").c_str()), 0);
    ASSERT_EQ(mkfifo((folder + "/fifo.ogg").c_str(), 0600), 0);
    paths.push_back(folder + "/zero.ogg");
    paths.push_back(folder + "/fifo.ogg");

    int descriptorsBefore = OpenDescriptorCount();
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
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// The length limit refuses only what is too long: a file whose last page
// states a length within it still plays.
TEST_F(SoundLayer, MusicJustUnderTheLengthLimitLoads) {
    const std::string path = fixtures->folder + "/long_enough.ogg";
    WriteBytes(path, WithLastGranule(ReadBytes(fixtures->tone), uint64_t{29} * 60 * mixRate));
    std::string output = StartCapture("long_enough");
    EXPECT_NE(PlatformSoundLoadSample(-1, path.c_str(), SoundModeLoopNormal, 0, 0), nullptr);
    FinishCapture(output);
}

// offset and length pick the sound out of a larger file.
TEST_F(SoundLayer, LoadsTheByteRangeGivenByOffsetAndLength) {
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
        {1000, oggSize, true}, {1000, 0, true},  // to the end of the file
        {0, 0, false},                           // the whole file starts with junk
        {1000, 200, false},                      // cut inside the headers
        {-5, oggSize, false},  {1000, -1, false}, {1000 + oggSize + 500, 10, false},  // past the end
    };
    std::string output = StartCapture("range");
    for (const Case& c : cases) {
        SampleHandle sample =
            PlatformSoundLoadSample(-1, wrapped.c_str(), SoundModeLoopOff, c.offset, c.length);
        EXPECT_EQ(sample != nullptr, c.loads) << "offset " << c.offset << " length " << c.length;
    }
    FinishCapture(output);
}

// Music still arriving, as the page plays it: the sample plays silence until
// its bytes come (here the headers first, then the rest), then the tone whole.
TEST_F(SoundLayer, ArrivingMusicPlaysAsItsBytesCome) {
    const size_t length = fixtures->toneLength;
    std::vector<char> ogg = ReadBytes(fixtures->tone);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(ogg.data());
    std::string outputPath = StartCapture("arriving");
    std::shared_ptr<MusicSource> music = CreateMusicSource();
    SampleHandle sample = LoadArrivingMusicSample(-1, music, SoundModeLoopOff);
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(PlatformSoundPlay(0, sample), 0);
    WaitForMoreFrames(outputPath, length / 2);
    const size_t headers = 200;
    EXPECT_TRUE(AppendMusicBytes(music.get(), bytes, headers));
    WaitForMoreFrames(outputPath, length / 2);
    size_t arrivedBy = static_cast<size_t>(FileSize(outputPath) / 4);
    EXPECT_TRUE(AppendMusicBytes(music.get(), bytes + headers, ogg.size() - headers));
    FinishMusicBytes(music.get(), MusicInputEnd::allArrived);
    WaitForMoreFrames(outputPath, 3 * length);
    std::vector<int16_t> output = FinishCapture(outputPath);

    size_t start = ToneStartIn(output);
    EXPECT_GE(start + 2 * 2048, arrivedBy);  // nothing before the bytes came (give or take a device buffer)
    EXPECT_LE(LargestDifferenceFromTone(output, start), decoderTolerance);
    EXPECT_TRUE(SilentBetween(output, start + length, output.size() / 2));
}

TEST_F(SoundLayer, RefusesChannelsOutsideTheOpenedRange) {
    ReleaseSoundOutput();
    UseDiskAudio(fixtures->folder + "/channels.raw");
    ASSERT_TRUE(PlatformSoundInit(mixRate, 4, 0));
    SampleHandle tone = PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopOff, 0, 0);
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(PlatformSoundPlay(4, tone), -1);
    EXPECT_EQ(PlatformSoundPlay(-2, tone), -1);
    EXPECT_EQ(PlatformSoundPlay(3, tone), 3);
    int anyChannel = PlatformSoundPlay(-1, tone);
    EXPECT_TRUE(anyChannel >= 0 && anyChannel < 3) << anyChannel;
    FinishCapture(fixtures->folder + "/channels.raw");
}

TEST_F(SoundLayer, FailsToStartWithoutAWorkingDriverAndLeavesNothingOpen) {
    ReleaseSoundOutput();
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    EXPECT_FALSE(PlatformSoundInit(mixRate, channelCount, 0));
    EXPECT_EQ(PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopNormal, 0, 0), nullptr);
    EXPECT_EQ(PlatformSoundPlay(0, nullptr), -1);
    PlatformSoundClose();

    // Everything the failed start began was undone: a normal start still works.
    std::vector<int16_t> output = CaptureOutput("after_failure", 2 * fixtures->toneLength, [] {
        SampleHandle tone = PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopOff, 0, 0);
        EXPECT_EQ(PlatformSoundPlay(0, tone), 0);
    });
    EXPECT_LE(LargestDifferenceFromTone(output, ToneStartIn(output)), decoderTolerance);
}

// As at every switch between full screen and window: a close silences the
// output at once, the device stays open (its output goes on in the same
// file), and the next start plays the music again from its beginning.
// Closing twice does nothing, and a closed layer loads nothing.
TEST_F(SoundLayer, CloseSilencesAtOnceAndTheNextStartPlaysFromTheBeginning) {
    const size_t length = fixtures->toneLength;
    // One device buffer may already hold mixed music when the close comes,
    // and the file may lag the mixing by about as much.
    const size_t closeSlack = 2 * 2048;
    std::string outputPath = StartCapture("restart");
    SampleHandle tone = PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopNormal, 0, 0);
    ASSERT_EQ(PlatformSoundPlay(0, tone), 0);
    WaitForMoreFrames(outputPath, 5 * length / 2);
    PlatformSoundClose();
    PlatformSoundClose();
    EXPECT_EQ(PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopOff, 0, 0), nullptr);
    size_t closedAt = static_cast<size_t>(FileSize(outputPath) / 4);
    WaitForMoreFrames(outputPath, length);

    ASSERT_TRUE(PlatformSoundInit(mixRate, channelCount, 0));
    tone = PlatformSoundLoadSample(-1, fixtures->tone.c_str(), SoundModeLoopNormal, 0, 0);
    ASSERT_EQ(PlatformSoundPlay(0, tone), 0);
    size_t restartedBy = static_cast<size_t>(FileSize(outputPath) / 4);
    WaitForMoreFrames(outputPath, 3 * length);
    std::vector<int16_t> output = FinishCapture(outputPath);

    EXPECT_LE(LargestDifferenceFromTone(output, ToneStartIn(output)), decoderTolerance);
    ASSERT_GT(output.size() / 2, closedAt + length);
    EXPECT_TRUE(SilentBetween(output, closedAt + closeSlack, closedAt + length));
    size_t restart = ToneStartIn(output, closedAt + closeSlack);
    EXPECT_LE(restart, restartedBy + closeSlack);
    EXPECT_LE(LargestDifferenceFromTone(output, restart), decoderTolerance);
}

// A file at another rate plays at its own speed and pitch: a 1000 Hz mono
// tone at 22050 Hz and a 700 / 1300 Hz stereo tone at 48000 Hz, half a
// second each, come out as half a second of the same frequencies at the
// mixing rate, mono on both sides alike.
TEST_F(SoundLayer, OtherRatesPlayAtTheirOwnSpeedAndPitch) {
    struct Case {
        int rate;
        double leftHz, rightHz;  // rightHz 0: a mono file
    };
    for (const Case& c : {Case{22050, 1000.0, 0.0}, Case{48000, 700.0, 1300.0}}) {
        SCOPED_TRACE(c.rate);
        const size_t frames = static_cast<size_t>(c.rate / 2);
        std::vector<float> left(frames), right(frames);
        for (size_t i = 0; i < frames; ++i) {
            left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * c.leftHz * i / c.rate));
            right[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * c.rightHz * i / c.rate));
        }
        const std::string path = fixtures->folder + "/rate" + std::to_string(c.rate) + ".ogg";
        VorbisWriteSettings settings;
        settings.rate = c.rate;
        ASSERT_TRUE(WriteOggVorbis(path.c_str(), left.data(), c.rightHz > 0 ? right.data() : nullptr, frames,
                                   settings));

        std::vector<int16_t> output = CaptureOutput("rate", mixRate * 2, [&] {
            SampleHandle sample = PlatformSoundLoadSample(-1, path.c_str(), SoundModeLoopOff, 0, 0);
            ASSERT_NE(sample, nullptr);
            EXPECT_EQ(PlatformSoundPlay(0, sample), 0);
        });
        // The sounding stretch: from the first to the last frame above a tenth of the level.
        size_t first = output.size() / 2, last = 0;
        for (size_t i = 0; i < output.size() / 2; ++i) {
            if (std::abs(output[2 * i]) > 1600) first = std::min(first, i), last = i;
        }
        ASSERT_LT(first, last);
        EXPECT_NEAR(static_cast<double>(last - first), mixRate / 2.0, mixRate * 0.01);
        size_t from = first + (last - first) / 10, to = last - (last - first) / 10;
        EXPECT_NEAR(MeasuredFrequency(output, 0, from, to), c.leftHz, c.leftHz * 0.01);
        if (c.rightHz > 0) {
            EXPECT_NEAR(MeasuredFrequency(output, 1, from, to), c.rightHz, c.rightHz * 0.01);
        } else {
            bool bothSidesAlike = true;
            for (size_t i = 0; i < output.size(); i += 2) bothSidesAlike &= output[i] == output[i + 1];
            EXPECT_TRUE(bothSidesAlike);
        }
    }
}

// The level (peak amplitude, full scale 1.0) of a frequency on one side of
// the output between two frames, through a Hann window so that the other
// tones of the same output do not leak into it.
double LevelOf(const std::vector<int16_t>& output, int side, double hz, size_t fromFrame, size_t toFrame) {
    double re = 0.0, im = 0.0, windowSum = 0.0;
    const double count = static_cast<double>(toFrame - fromFrame);
    for (size_t i = fromFrame; i < toFrame; ++i) {
        double n = static_cast<double>(i - fromFrame);
        double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * n / count);
        double angle = 2.0 * M_PI * hz * static_cast<double>(i) / mixRate;
        double sample = output[2 * i + side] / 32768.0;
        re += window * sample * std::cos(angle);
        im += window * sample * std::sin(angle);
        windowSum += window;
    }
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}

// Music of every channel count from mono to 7.1 is mixed down to stereo in
// Vorbis channel order: front sides whole to their side, the centres (front
// and rear) to both sides at -3 dB, sides and rears to their side at -3 dB,
// the low-frequency channel left out; each side then divided by the sum of
// its weights, so that every channel at full scale at once gives full scale.
// Each channel carries a tone of its own, whose level is read on both sides;
// then every channel carries the same loud tone, which must come out at its
// own level, neither louder nor clipped. Nine channels are not music we play.
TEST_F(SoundLayer, EveryChannelLayoutMixesDownToStereo) {
    // Where each named channel goes: its weight on the left and on the right.
    const double minus3Db = std::sqrt(0.5);
    const std::map<std::string, std::pair<double, double>> shares = {
        {"M", {1, 1}},
        {"L", {1, 0}},
        {"R", {0, 1}},
        {"C", {minus3Db, minus3Db}},
        {"RC", {minus3Db, minus3Db}},
        {"SL", {minus3Db, 0}},
        {"SR", {0, minus3Db}},
        {"RL", {minus3Db, 0}},
        {"RR", {0, minus3Db}},
        {"LFE", {0, 0}},
    };
    const std::vector<std::vector<std::string>> layouts = {
        {"M"},
        {"L", "R"},
        {"L", "C", "R"},
        {"L", "R", "RL", "RR"},
        {"L", "C", "R", "RL", "RR"},
        {"L", "C", "R", "RL", "RR", "LFE"},
        {"L", "C", "R", "SL", "SR", "RC", "LFE"},
        {"L", "C", "R", "SL", "SR", "RL", "RR", "LFE"},
        {"L", "C", "R", "SL", "SR", "RL", "RR", "LFE", "L"},  // nine: refused
    };
    const size_t frames = mixRate / 2;
    const double toneLevel = 0.4, loudLevel = 0.8, loudHz = 440.0;
    auto toneHz = [](size_t channel) { return 600.0 + 300.0 * static_cast<double>(channel); };
    for (const std::vector<std::string>& layout : layouts) {
        const size_t channels = layout.size();
        SCOPED_TRACE(std::to_string(channels) + " channels");
        std::vector<std::vector<float>> tones(channels, std::vector<float>(frames));
        std::vector<std::vector<float>> loud(channels, std::vector<float>(frames));
        std::vector<const float*> tonePointers, loudPointers;
        for (size_t c = 0; c < channels; ++c) {
            for (size_t i = 0; i < frames; ++i) {
                tones[c][i] = static_cast<float>(toneLevel * std::sin(2.0 * M_PI * toneHz(c) * i / mixRate));
                loud[c][i] = static_cast<float>(loudLevel * std::sin(2.0 * M_PI * loudHz * i / mixRate));
            }
            tonePointers.push_back(tones[c].data());
            loudPointers.push_back(loud[c].data());
        }
        const std::string base = fixtures->folder + "/layout" + std::to_string(channels);
        VorbisWriteSettings settings;
        settings.rate = mixRate;
        settings.quality = 0.6f;
        ASSERT_TRUE(WriteOggVorbisChannels((base + "_tones.ogg").c_str(), tonePointers.data(),
                                           static_cast<int>(channels), frames, settings));
        ASSERT_TRUE(WriteOggVorbisChannels((base + "_loud.ogg").c_str(), loudPointers.data(),
                                           static_cast<int>(channels), frames, settings));

        double leftSum = 0.0, rightSum = 0.0;
        for (const std::string& name : layout) {
            leftSum += shares.at(name).first;
            rightSum += shares.at(name).second;
        }
        for (const char* kind : {"_tones.ogg", "_loud.ogg"}) {
            std::vector<int16_t> output = CaptureOutput("layout", frames + mixRate / 4, [&] {
                SampleHandle sample =
                    PlatformSoundLoadSample(-1, (base + kind).c_str(), SoundModeLoopOff, 0, 0);
                if (channels > 8) {
                    EXPECT_EQ(sample, nullptr);
                    return;
                }
                ASSERT_NE(sample, nullptr);
                EXPECT_EQ(PlatformSoundPlay(0, sample), 0);
            });
            if (channels > 8) {
                EXPECT_TRUE(SilentBetween(output, 0, output.size() / 2));
                break;
            }
            size_t start = FirstSoundingFrame(output);
            ASSERT_LT(start + frames, output.size() / 2);
            // The middle of the music, away from the encoder's fade in and out.
            size_t from = start + frames / 5, to = start + frames * 4 / 5;
            if (std::string(kind) == "_tones.ogg") {
                for (size_t c = 0; c < channels; ++c) {
                    SCOPED_TRACE(layout[c]);
                    const auto& share = shares.at(layout[c]);
                    EXPECT_NEAR(LevelOf(output, 0, toneHz(c), from, to), toneLevel * share.first / leftSum,
                                0.01);
                    EXPECT_NEAR(LevelOf(output, 1, toneHz(c), from, to), toneLevel * share.second / rightSum,
                                0.01);
                }
            } else {
                int peak = 0;
                for (size_t i = 2 * from; i < 2 * to; ++i) peak = std::max(peak, std::abs(int{output[i]}));
                EXPECT_NEAR(LevelOf(output, 0, loudHz, from, to), loudLevel, 0.02);
                EXPECT_NEAR(LevelOf(output, 1, loudHz, from, to), loudLevel, 0.02);
                EXPECT_LT(peak, 32000) << "the loud tone reached full scale";
            }
        }
    }
}

// Ten minutes of music are streamed: loading keeps the compressed file only
// (the whole decode would be over 100 MB at the mixing rate), and memory
// stays flat while a minute of it plays.
TEST_F(SoundLayer, TenMinutesOfMusicStreamWithoutMemoryGrowing) {
    const int rate = 22050;
    const size_t frames = static_cast<size_t>(rate) * 600;
    const std::string path = fixtures->folder + "/ten_minutes.ogg";
    {
        std::vector<float> samples(frames);
        double phase = 0.0;
        for (size_t i = 0; i < frames; ++i) {
            // A tone that wanders slowly between 200 and 600 Hz, so it never goes silent.
            phase += 2.0 * M_PI * (400.0 + 200.0 * std::sin(i * 1e-5)) / rate;
            samples[i] = static_cast<float>(0.3 * std::sin(phase));
        }
        VorbisWriteSettings settings;
        settings.rate = rate;
        settings.quality = 0.0f;
        ASSERT_TRUE(WriteOggVorbis(path.c_str(), samples.data(), nullptr, frames, settings));
    }
    const long fileKilobytes = FileSize(path) / 1024;

    std::string outputPath = StartCapture("ten_minutes");
    long residentBeforeLoad = ResidentKilobytes();
    SampleHandle music = PlatformSoundLoadSample(-1, path.c_str(), SoundModeLoopNormal, 0, 0);
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(PlatformSoundPlay(0, music), 0);
    WaitForMoreFrames(outputPath, mixRate * 5);
    long residentPlaying = ResidentKilobytes();
    WaitForMoreFrames(outputPath, mixRate * 60);
    long residentLater = ResidentKilobytes();
    std::vector<int16_t> output = FinishCapture(outputPath);

    EXPECT_LT(residentPlaying - residentBeforeLoad, fileKilobytes + 4096);
    EXPECT_LT(residentLater - residentPlaying, 1024);
    ASSERT_GE(output.size(), static_cast<size_t>(mixRate) * 65 * 2);
    EXPECT_FALSE(SilentBetween(output, output.size() / 2 - mixRate, output.size() / 2));
}

}  // namespace
