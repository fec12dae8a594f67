// Writes the seed corpus of fuzz_music: small Ogg Vorbis files in the
// formats the sound layer meets (mono and stereo, several rates, qualities
// and lengths), encoded by the music generator's encoder.
//   make_music_seeds <folder>
#include "vorbis_writer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_music_seeds <folder>\n");
        return 2;
    }
    struct Seed {
        const char* name;
        int rate;
        bool stereo;
        size_t frames;
        float quality;
    };
    const Seed seeds[] = {
        {"stereo_44100.ogg", 44100, true, 4410, 0.4f},
        {"mono_22050.ogg", 22050, false, 2205, 0.0f},
        {"stereo_48000_high.ogg", 48000, true, 2400, 1.0f},
        {"mono_8000_low.ogg", 8000, false, 1600, -0.1f},
        {"stereo_tiny.ogg", 44100, true, 100, 0.2f},
    };
    bool ok = true;
    for (const Seed& seed : seeds) {
        std::vector<float> left(seed.frames), right(seed.frames);
        for (size_t i = 0; i < seed.frames; ++i) {
            double t = static_cast<double>(i) / seed.rate;
            left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * t));
            right[i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 660.0 * t * (1.0 + t)));
        }
        VorbisWriteSettings settings;
        settings.rate = seed.rate;
        settings.quality = seed.quality;
        std::string path = std::string(argv[1]) + "/" + seed.name;
        if (!WriteOggVorbis(path.c_str(), left.data(), seed.stereo ? right.data() : nullptr,
                            seed.frames, settings)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
