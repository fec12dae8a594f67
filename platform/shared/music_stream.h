// Ogg Vorbis music as the sound layer plays it: any number of streams over
// one music source (music_source.h), each decoding a few thousand frames at
// a time, converting each link to the output rate and mixing it down to
// stereo, from one link to the next and, when the music is whole, back to
// the beginning without a gap.
//
// No system calls here: the bytes come from the caller, so this compiles for
// every backend.
#pragma once

#include <memory>
#include <vector>

#include "platform/shared/music_source.h"

struct MusicStream;

// A file read whole (from disk): checks the bytes and opens the first
// stream over them, playing at outputRate, after decoding its first frames.
// False, with nothing kept, for anything that is not playable Ogg Vorbis
// music or gives no sound at all.
bool OpenMusic(std::vector<unsigned char> bytes, int outputRate, std::shared_ptr<const MusicSource>* source,
               MusicStream** firstStream);
// The first stream over music whose bytes have all been taken in, opened at
// outputRate after decoding its first frames (the last check of a file read
// whole). Null when the music is bad, gives no sound at all, or memory is
// refused.
MusicStream* OpenFirstMusicStream(const std::shared_ptr<const MusicSource>& source, int outputRate);
// Another stream over the same music, from its beginning; for a source still
// arriving, it starts as soon as the first link's headers have come. Null
// when memory is refused.
MusicStream* OpenMusicStream(const std::shared_ptr<const MusicSource>& source, int outputRate);
enum class MusicMixed {
    playing,  // every frame was mixed
    waiting,  // the music stopped short for bytes that have not arrived yet
    ended,    // the music has nothing more to play
};
// Adds the next frameCount stereo frames (interleaved left, right; full scale
// 1.0) into mix. With loop set, whole music wraps to its beginning at its end;
// without, or when the music was cut short, it ends. When it waits or ends,
// the rest of mix is left as it was (silence); a waiting stream goes on from
// there at the next call that finds more bytes.
MusicMixed MixMusicStream(MusicStream* stream, float* mix, int frameCount, bool loop);
void CloseMusicStream(MusicStream* stream);
