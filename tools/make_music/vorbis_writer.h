// Encoding of float audio as an Ogg Vorbis file, shared by the music
// generator and the sound tests that need small Ogg fixtures.
#pragma once

#include <cstddef>

struct VorbisWriteSettings {
    int rate = 44100;
    float quality = 0.4f;  // libvorbis VBR quality, -0.1 .. 1.0
    int serialNumber = 1;  // fixed, so that equal audio gives equal bytes
    const char* title = nullptr;
};

// Writes frames of left/right samples in -1..1 to path; with right null, a
// mono file of the left samples. False when the file
// cannot be written or the encoder refuses the settings.
bool WriteOggVorbis(const char* path, const float* left, const float* right, size_t frames,
                    const VorbisWriteSettings& settings);

// Writes frames of channelCount channels (channels[c] holds channel c, in
// Vorbis channel order) in -1..1 to path. False as above.
bool WriteOggVorbisChannels(const char* path, const float* const* channels, int channelCount, size_t frames,
                            const VorbisWriteSettings& settings);
