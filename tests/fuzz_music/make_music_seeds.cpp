// Writes the seed corpus of fuzz_music: small Ogg Vorbis files in the
// formats the sound layer meets (mono, stereo, 5.1 and 7.1, several rates,
// qualities and lengths), encoded by the music generator's encoder.
//   make_music_seeds <folder>
#include "vorbis_writer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_music_seeds <folder>\n");
        return 2;
    }
    struct Seed {
        const char* name;
        int rate;
        int channels;
        size_t frames;
        float quality;
    };
    const Seed seeds[] = {
        {"stereo_44100.ogg", 44100, 2, 4410, 0.4f},
        {"mono_22050.ogg", 22050, 1, 2205, 0.0f},
        {"stereo_48000_high.ogg", 48000, 2, 2400, 1.0f},
        {"mono_8000_low.ogg", 8000, 1, 1600, -0.1f},
        {"stereo_tiny.ogg", 44100, 2, 100, 0.2f},
        // libvorbis codes 5.1 with coupled channels and a residue over five
        // of them; 7.1 channel by channel.
        {"surround_51.ogg", 44100, 6, 2205, 0.4f},
        {"surround_71.ogg", 48000, 8, 1200, 0.2f},
    };
    bool ok = true;
    for (const Seed& seed : seeds) {
        std::vector<std::vector<float>> channels(static_cast<size_t>(seed.channels),
                                                 std::vector<float>(seed.frames));
        for (size_t i = 0; i < seed.frames; ++i) {
            double t = static_cast<double>(i) / seed.rate;
            channels[0][i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * t));
            if (seed.channels > 1)
                channels[1][i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 660.0 * t * (1.0 + t)));
            for (int c = 2; c < seed.channels; ++c)
                channels[c][i] = static_cast<float>(0.2 * std::sin(2.0 * M_PI * (440.0 + 110.0 * c) * t));
        }
        std::vector<const float*> pointers;
        for (const std::vector<float>& channel : channels) pointers.push_back(channel.data());
        VorbisWriteSettings settings;
        settings.rate = seed.rate;
        settings.quality = seed.quality;
        std::string path = std::string(argv[1]) + "/" + seed.name;
        if (!WriteOggVorbisChannels(path.c_str(), pointers.data(), seed.channels, seed.frames, settings)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
