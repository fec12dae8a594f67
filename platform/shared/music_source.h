// The bytes of one music file, taken in as they arrive (all at once from a
// file on disk, or piece by piece from a download) and kept in the form the
// music streams decode: a checked Ogg Vorbis stream of one or more links
// (logical streams one after another, as in a chained file), each link's
// comment header (tags, cover art) replaced by an empty one. The bytes are
// kept compressed; memory follows the size of the file, not the length of
// the music.
//
// Playing a download while it arrives (the web backend):
//
//   std::shared_ptr<MusicSource> music = CreateMusicSource();
//   SampleHandle sample = LoadArrivingMusicSample(-1, music, SoundModeLoopNormal);   // sound_mixer.h
//   PlatformSoundPlay(0, sample);
//   ... each piece of the body as it comes: AppendMusicBytes(music.get(), bytes, count);
//   ... at the end: FinishMusicBytes(music.get(), MusicInputEnd::allArrived)
//                   or, when the read fails or stalls, MusicInputEnd::readFailed.
//
// The calls above belong to one thread (the program's); the streams read
// from the audio device's thread at the same time, without locks. A stream
// plays what has come and silence while it waits for more; it goes on by
// itself once more has come.
//
// What the bytes turn out to be decides how the music ends, the same way
// whichever way they come:
// - every link ends with its end-of-stream page: the whole music loops;
//   anything after the last link that is not the start of another playable
//   link (trailing bytes, a tag block, a link we cannot play) is ignored;
// - the bytes stop inside a link (a file cut short, a damaged page), or the
//   read fails: the music is cut short and plays once to where it stops,
//   then silence; looping a fragment would stutter;
// - the bytes are not music we play (not Ogg Vorbis, broken headers, a length
//   over maxMusicSeconds or unknown, more than maxMusicFileBytes): bad, and
//   the music ends at once. From a file on disk such music never starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Files larger than this are not music we would play.
constexpr size_t maxMusicFileBytes = 64u * 1024u * 1024u;
// Nor is anything that would play longer than this before it loops.
constexpr double maxMusicSeconds = 30.0 * 60.0;
// The most channels music may have: the layouts up to 7.1 that Vorbis names,
// each mixed down to stereo as it plays.
constexpr int maxMusicChannels = 8;
// Tags with embedded cover art run to a few megabytes; the comment header is
// skipped, never kept, so it is bounded only to keep hostile files short.
constexpr size_t maxCommentPacketBytes = 16u * 1024u * 1024u;

struct MusicSource;

enum class MusicInputEnd { allArrived, readFailed };

enum class MusicArrival {
    arriving,  // more bytes may come
    whole,     // all bytes are in and every link is complete: loops
    cutShort,  // no more bytes will come, and the last link stops early: plays once
    bad,       // not music we play: ends at once
};

// A source that has received nothing yet; null when memory is refused.
std::shared_ptr<MusicSource> CreateMusicSource();
// Takes the next bytes of the file (any number at a time, down to one). False
// once no more are wanted, because how the music ends is already known (it
// is bad, whole with only trailing bytes to come, or stopped at a damaged
// page): the caller may then stop reading. Bytes given after that are
// dropped, and so is everything past maxMusicFileBytes, which makes it bad.
bool AppendMusicBytes(MusicSource* source, const unsigned char* bytes, size_t count);
// No more bytes will come. Harmless to call again.
void FinishMusicBytes(MusicSource* source, MusicInputEnd end);
MusicArrival MusicSourceArrival(const MusicSource& source);
// Once how the music ends is known, gives back the unused end of the kept
// pages' last chunk (most of 256 KB), which moves them: only for a source
// that no stream reads yet, such as a file's just read whole.
void TrimMusicSource(MusicSource* source);

// For the streams (music_stream.cpp): the kept pages, read from any thread.
// Every offset below the stored count starts or lies within a whole page.
size_t MusicSourceStoredBytes(const MusicSource& source);
void CopyStoredMusic(const MusicSource& source, size_t offset, size_t count, unsigned char* out);

// A Vorbis decoder over a link's header pages (push mode, within the decoder's
// memory budget); used receives the bytes it read. Null when they do not open.
struct stb_vorbis;
stb_vorbis* OpenMusicDecoder(const unsigned char* headers, size_t size, int* used);
