// Ogg Vorbis music as the sound layer plays it: the file's bytes checked once
// and kept compressed, and any number of streams over them that decode a few
// thousand frames at a time, convert to the output rate and mix down to
// stereo, and
// loop back to the beginning without a gap. Memory does not grow with the
// length of the music, only with the size of the file.
//
// No system calls here: the bytes come from the caller, so this compiles for
// every backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Files larger than this are not music we would play.
constexpr size_t maxMusicFileBytes = 64u * 1024u * 1024u;
// Nor is anything that would play longer than this before it loops.
constexpr double maxMusicSeconds = 30.0 * 60.0;

// The most channels music may have: the layouts up to 7.1 that Vorbis names,
// each mixed down to stereo as it plays.
constexpr int maxMusicChannels = 8;

struct MusicFormat {
    int channels;  // 1 .. maxMusicChannels
    int rate;      // frames per second
};

// True when data begins like an Ogg Vorbis file we can play: an Ogg page
// (capture pattern "OggS", version 0, first of its stream) whose first packet
// is a complete Vorbis identification header with 1 to maxMusicChannels
// channels and a
// sensible rate, followed by a complete comment header whose lengths agree
// with its size. format may be null.
bool LooksLikeOggVorbis(const unsigned char* data, size_t size, MusicFormat* format);

// The checked bytes of one music file, shared by all of its streams.
struct MusicSource {
    std::vector<unsigned char> bytes;
    MusicFormat format;
    uint32_t frames;  // length of one pass, at the file's rate
};

struct MusicStream;

// Checks the bytes (header, decodability, length) and opens the first stream
// over them, playing at outputRate. False, with nothing kept, for anything
// that is not playable Ogg Vorbis music.
bool OpenMusic(std::vector<unsigned char> bytes, int outputRate, std::shared_ptr<const MusicSource>* source,
               MusicStream** firstStream);
// Another stream over the same music, from its beginning. Null on failure.
MusicStream* OpenMusicStream(const std::shared_ptr<const MusicSource>& source, int outputRate);
// Adds the next frameCount stereo frames (interleaved left, right; full scale
// 1.0) into mix. With loop set the music wraps to its beginning at its end;
// without, it ends. False once the stream has nothing more to play (the rest
// of mix is left as it was).
bool MixMusicStream(MusicStream* stream, float* mix, int frameCount, bool loop);
void CloseMusicStream(MusicStream* stream);
