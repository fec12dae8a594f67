// Tests of the music streams (platform/shared/music_source.cpp and
// music_stream.cpp) without an audio device: the files people have (cover
// art, trailing bytes, cut short, chained, damaged), each read whole as from
// disk and also fed in pieces as a download arrives, mixed frame by frame
// and compared with libvorbisfile's decode of the same music.
#include "platform/shared/music_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ogg_test_files.h"

namespace {

constexpr int mixRate = 44100;
// Our decoder and libvorbis round the last bit differently.
constexpr int decoderTolerance = 2;

using Bytes = std::vector<char>;

std::string TempPath(const char* name) {
    static const std::string folder = [] {
        char folderTemplate[] = "/tmp/music_stream_tests_XXXXXX";
        std::string made = mkdtemp(folderTemplate) ? folderTemplate : "/tmp";
        return made;
    }();
    return folder + "/" + name;
}

// 3 s of the sweep at the highest quality: several pages, so that a file
// cut short still holds some of them.
constexpr double toneSeconds = 3.0;

Bytes ToneFile(VorbisWriteSettings settings = {}) {
    std::string path = TempPath("tone.ogg");
    settings.quality = 1.0f;  // several pages, not one
    EXPECT_TRUE(WriteToneFixture(path, settings, toneSeconds));
    Bytes bytes = ReadBytes(path);
    std::remove(path.c_str());
    return bytes;
}

// A mono tone of its own rate: frequency hz for seconds.
Bytes MonoToneFile(int rate, double hz, double seconds, int serial) {
    size_t frames = static_cast<size_t>(rate * seconds);
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * i / rate));
    VorbisWriteSettings settings;
    settings.rate = rate;
    settings.serialNumber = serial;
    std::string path = TempPath("mono.ogg");
    EXPECT_TRUE(WriteOggVorbis(path.c_str(), samples.data(), nullptr, frames, settings));
    Bytes bytes = ReadBytes(path);
    std::remove(path.c_str());
    return bytes;
}

std::vector<int16_t> Reference(const Bytes& ogg) {
    std::string path = TempPath("reference.ogg");
    WriteBytes(path, ogg);
    std::vector<int16_t> samples = DecodeOgg(path);
    std::remove(path.c_str());
    return samples;
}

int16_t ToSample(float value) {
    float scaled = std::round(value * 32768.0f);
    return static_cast<int16_t>(scaled < -32768.0f ? -32768.0f : scaled > 32767.0f ? 32767.0f : scaled);
}

// What a stream played, frame by frame: the frames it mixed, how often it
// had to wait for bytes, and whether it ended.
struct Played {
    std::vector<int16_t> samples;  // interleaved left, right
    int waits = 0;
    bool ended = false;
    bool opened = false;
};

// Plays the music read whole, as from a file on disk.
Played PlayWhole(const Bytes& ogg, size_t frames) {
    Played played;
    std::shared_ptr<const MusicSource> source;
    MusicStream* stream = nullptr;
    played.opened = OpenMusic(std::vector<unsigned char>(ogg.begin(), ogg.end()), mixRate, &source, &stream);
    while (played.opened && played.samples.size() < 2 * frames) {
        float mix[2] = {0.0f, 0.0f};
        if (MixMusicStream(stream, mix, 1, true) == MusicMixed::ended) {
            played.ended = true;
            break;
        }
        played.samples.push_back(ToSample(mix[0]));
        played.samples.push_back(ToSample(mix[1]));
    }
    CloseMusicStream(stream);
    return played;
}

// Plays the music while it arrives: a piece of pieceBytes every
// framesPerPiece frames, then the end of the input as end says, once
// arriveBytes have come (all of them by default).
Played PlayArriving(const Bytes& ogg, size_t frames, size_t pieceBytes, int framesPerPiece,
                    MusicInputEnd end = MusicInputEnd::allArrived, size_t arriveBytes = ~size_t{0}) {
    Played played;
    std::shared_ptr<MusicSource> source = CreateMusicSource();
    MusicStream* stream = OpenMusicStream(source, mixRate);
    played.opened = stream != nullptr;
    size_t given = 0, total = std::min(arriveBytes, ogg.size());
    for (int pass = 0; played.opened && played.samples.size() < 2 * frames; ++pass) {
        if (pass % framesPerPiece == 0 && given <= total) {
            size_t piece = std::min(pieceBytes, total - given);
            AppendMusicBytes(source.get(), reinterpret_cast<const unsigned char*>(ogg.data()) + given, piece);
            given += piece;
            if (given == total) {
                FinishMusicBytes(source.get(), end);
                ++given;
            }
        }
        float mix[2] = {0.0f, 0.0f};
        MusicMixed mixed = MixMusicStream(stream, mix, 1, true);
        if (mixed == MusicMixed::ended) {
            played.ended = true;
            break;
        }
        if (mixed == MusicMixed::waiting) {
            ++played.waits;
            continue;
        }
        played.samples.push_back(ToSample(mix[0]));
        played.samples.push_back(ToSample(mix[1]));
    }
    CloseMusicStream(stream);
    return played;
}

// The largest difference between what was played from frame `from` on and
// the reference, over the reference's length (or as much of it as count
// says); INT_MAX when too little was played.
int LargestDifference(const std::vector<int16_t>& played, size_t from, const std::vector<int16_t>& reference,
                      size_t count = ~size_t{0}) {
    int largest = 0;
    size_t samples = std::min(reference.size(), count * 2);
    if (played.size() < from * 2 + samples) return INT32_MAX;
    for (size_t i = 0; i < samples; ++i)
        largest = std::max(largest, std::abs(played[from * 2 + i] - reference[i]));
    return largest;
}

Bytes Joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where the last page of the file begins.
size_t LastPageAt(const Bytes& ogg) {
    size_t page = ogg.size() - 4;
    while (page > 0 && std::memcmp(ogg.data() + page, "OggS", 4) != 0) --page;
    return page;
}

// How the music of a file ends, the same whether it is read whole or arrives.
enum class Ending { loops, playsOnce, refused };

struct FileCase {
    const char* name;
    Bytes bytes;
    Ending ending;
};

// Every case plays the tone, or a part of it, or nothing. Music that loops
// repeats the tone exactly pass after pass (two links of the tone play it
// twice per pass); music cut short plays a stretch of the tone's beginning
// once, then ends; refused music plays nothing.
TEST(MusicStream, FilesPeopleHavePlayTheSameWhicheverWayTheyCome) {
    const Bytes tone = ToneFile();
    const std::vector<int16_t> reference = Reference(tone);
    const size_t toneFrames = reference.size() / 2;
    ASSERT_GT(toneFrames, 10000u);

    VorbisWriteSettings secondLink;
    secondLink.serialNumber = 2;

    Bytes trailing(100 * 1024, '\x5a');
    std::memcpy(trailing.data(), "OggS", 4);  // even what begins like a page
    Bytes damaged = tone;
    size_t damagedPage = LastPageAt(tone) / 2;
    while (std::memcmp(damaged.data() + damagedPage, "OggS", 4) != 0) ++damagedPage;
    damaged[damagedPage + 40] ^= 0x55;

    const FileCase cases[] = {
        {"plain", tone, Ending::loops},
        {"2 MB of tags (cover art)", WithBigTag(tone, 2u * 1024u * 1024u), Ending::loops},
        {"tags just within the bound", WithBigTag(tone, maxCommentPacketBytes - 64), Ending::loops},
        {"tags over the bound", WithBigTag(tone, maxCommentPacketBytes), Ending::refused},
        {"100 KB after the last page", Joined(tone, trailing), Ending::loops},
        {"chained, two links", Joined(tone, ToneFile(secondLink)), Ending::loops},
        {"cut short at 60 %", Bytes(tone.begin(), tone.begin() + tone.size() * 6 / 10), Ending::playsOnce},
        {"without its last page", Bytes(tone.begin(), tone.begin() + LastPageAt(tone)), Ending::playsOnce},
        {"a damaged page", damaged, Ending::playsOnce},
        {"bytes that are not a page after the first",
         Joined(Bytes(tone.begin(), tone.begin() + 58), trailing), Ending::refused},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t frames = 3 * toneFrames;
        struct Way {
            const char* name;
            Played played;
        };
        const Way ways[] = {
            {"whole", PlayWhole(c.bytes, frames)},
            {"arriving in small pieces", PlayArriving(c.bytes, frames, 997, 16)},
            {"arriving faster than it plays", PlayArriving(c.bytes, frames, 64 * 1024, 64)},
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            const Played& played = way.played;
            const size_t playedFrames = played.samples.size() / 2;
            switch (c.ending) {
                case Ending::loops:
                    ASSERT_EQ(playedFrames, frames);
                    for (size_t pass = 0; pass < 3; ++pass)
                        EXPECT_LE(LargestDifference(played.samples, pass * toneFrames, reference),
                                  decoderTolerance)
                            << "pass " << pass;
                    break;
                case Ending::playsOnce:
                    EXPECT_TRUE(played.ended);
                    EXPECT_GT(playedFrames, toneFrames / 4);
                    EXPECT_LT(playedFrames, toneFrames);
                    EXPECT_LE(LargestDifference(played.samples, 0, reference, playedFrames),
                              decoderTolerance);
                    break;
                case Ending::refused:
                    EXPECT_TRUE(played.samples.empty());
                    if (std::string(way.name) == "whole") {
                        EXPECT_FALSE(played.opened);
                    }
                    break;
            }
        }
    }
}

// Links of other formats than the first play in turn at their own speed and
// pitch, mixed down to stereo, and the whole then starts again: the tone
// (stereo, 44.1 kHz), then 0.25 s of 1000 Hz (mono, 22.05 kHz), then the
// tone again.
TEST(MusicStream, ChainedLinksOfOtherFormatsPlayInTurn) {
    const Bytes tone = ToneFile();
    const std::vector<int16_t> reference = Reference(tone);
    const size_t toneFrames = reference.size() / 2;
    const Bytes chained = Joined(tone, MonoToneFile(22050, 1000.0, 0.25, 2));
    const size_t secondFrames = mixRate / 4;
    for (const Played& played : {PlayWhole(chained, 2 * toneFrames + secondFrames + 2000),
                                 PlayArriving(chained, 2 * toneFrames + secondFrames + 2000, 1500, 20)}) {
        EXPECT_LE(LargestDifference(played.samples, 0, reference), decoderTolerance);
        // The second link: both sides alike, 1000 Hz, a quarter of a second.
        size_t crossings = 0, last = toneFrames;
        bool alike = true;
        for (size_t i = toneFrames; i < toneFrames + secondFrames - 2 && 2 * i + 1 < played.samples.size();
             ++i) {
            alike = alike && played.samples[2 * i] == played.samples[2 * i + 1];
            if (std::abs(played.samples[2 * i]) > 1600) last = i;
            if (i > toneFrames && played.samples[2 * i - 2] < 0 && played.samples[2 * i] >= 0) ++crossings;
        }
        EXPECT_TRUE(alike);
        EXPECT_NEAR(static_cast<double>(last - toneFrames), secondFrames, secondFrames * 0.01);
        EXPECT_NEAR(crossings, 250.0, 3.0);
        // Then the first link again, where the second ends (to a frame, as the
        // rates convert).
        int best = INT32_MAX;
        for (size_t at = toneFrames + secondFrames - 4; at <= toneFrames + secondFrames + 4; ++at)
            best = std::min(best, LargestDifference(played.samples, at, reference));
        EXPECT_LE(best, decoderTolerance);
    }
}

// A download that falls behind: the stream waits (silence) and goes on where
// it stopped; a read that fails part-way plays what came, once; music found
// bad part-way ends within a packet, whatever had come before.
TEST(MusicStream, ArrivingMusicWaitsGoesOnAndEnds) {
    const Bytes tone = ToneFile();
    const std::vector<int16_t> reference = Reference(tone);
    const size_t toneFrames = reference.size() / 2;

    Played slow = PlayArriving(tone, 2 * toneFrames, 500, 200);
    EXPECT_GT(slow.waits, 1000);
    EXPECT_LE(LargestDifference(slow.samples, 0, reference), decoderTolerance);
    EXPECT_LE(LargestDifference(slow.samples, toneFrames, reference), decoderTolerance);

    Played failed = PlayArriving(tone, 2 * toneFrames, 500, 20, MusicInputEnd::readFailed, tone.size() / 2);
    EXPECT_TRUE(failed.ended);
    EXPECT_GT(failed.samples.size() / 2, toneFrames / 8);
    EXPECT_LT(failed.samples.size() / 2, toneFrames * 3 / 4);
    EXPECT_LE(LargestDifference(failed.samples, 0, reference, failed.samples.size() / 2), decoderTolerance);

    // A whole file that the read then reports as failed was still cut short:
    // it plays once.
    Played failedAtTheEnd = PlayArriving(tone, 2 * toneFrames, 500, 20, MusicInputEnd::readFailed);
    EXPECT_TRUE(failedAtTheEnd.ended);
    EXPECT_EQ(failedAtTheEnd.samples.size(), reference.size());

    // Its last page claims 31 minutes: all but that page is played from, then
    // the page arrives.
    Bytes tooLong = WithLastGranule(tone, uint64_t{31} * 60 * mixRate);
    std::shared_ptr<MusicSource> source = CreateMusicSource();
    MusicStream* stream = OpenMusicStream(source, mixRate);
    size_t lastPage = LastPageAt(tooLong);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(tooLong.data());
    ASSERT_TRUE(AppendMusicBytes(source.get(), bytes, lastPage));
    std::vector<float> mix(2 * 2048);
    EXPECT_EQ(MixMusicStream(stream, mix.data(), 1000, true), MusicMixed::playing);
    EXPECT_FALSE(AppendMusicBytes(source.get(), bytes + lastPage, tooLong.size() - lastPage));
    EXPECT_EQ(MusicSourceArrival(*source), MusicArrival::bad);
    EXPECT_EQ(MixMusicStream(stream, mix.data(), 2048, true), MusicMixed::ended);
    // Bytes after the end are not taken.
    EXPECT_FALSE(AppendMusicBytes(source.get(), bytes, 100));
    CloseMusicStream(stream);
}

}  // namespace
