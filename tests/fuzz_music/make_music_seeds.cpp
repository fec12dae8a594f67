// Writes the seed corpus of fuzz_music: small Ogg Vorbis files in the
// formats the sound layer meets (mono, stereo, 5.1 and 7.1, several rates,
// qualities and lengths), encoded by the music generator's encoder, and the
// shapes music files take in the wild: tags over more than one page, bytes
// after the last page, a file cut short, a damaged page, chained links of
// different formats.
//   make_music_seeds <folder>
#include "vorbis_writer.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<char> ReadSeed(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteSeed(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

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
        // Material for the shapes below.
        {"link_second.ogg", 22050, 1, 2205, 0.0f},
        {"several_pages.ogg", 44100, 2, 44100, 1.0f},
        {"tags_over_two_pages.ogg", 44100, 2, 100, 0.2f},
    };
    // A comment header longer than one page holds (255 segments of 255 bytes).
    const std::string tags(70000, 'A');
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
        if (std::string(seed.name) == "link_second.ogg") settings.serialNumber = 2;
        if (std::string(seed.name) == "tags_over_two_pages.ogg") settings.title = tags.c_str();
        std::string path = std::string(argv[1]) + "/" + seed.name;
        if (!WriteOggVorbisChannels(path.c_str(), pointers.data(), seed.channels, seed.frames, settings)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    const std::string folder = argv[1];
    std::vector<char> stereo = ReadSeed(folder + "/stereo_44100.ogg");
    std::vector<char> second = ReadSeed(folder + "/link_second.ogg");
    std::remove((folder + "/link_second.ogg").c_str());
    std::vector<char> chained = stereo;
    chained.insert(chained.end(), second.begin(), second.end());
    std::vector<char> trailing = ReadSeed(folder + "/stereo_tiny.ogg");
    std::vector<char> junk(3000, 'Z');
    junk[0] = 'O', junk[1] = 'g', junk[2] = 'g', junk[3] = 'S';
    trailing.insert(trailing.end(), junk.begin(), junk.end());
    std::vector<char> several = ReadSeed(folder + "/several_pages.ogg");
    std::remove((folder + "/several_pages.ogg").c_str());
    std::vector<char> cut(several.begin(),
                          several.begin() + static_cast<std::ptrdiff_t>(several.size() * 7 / 10));
    std::vector<char> damaged = several;
    damaged[damaged.size() * 3 / 4] ^= 0x55;
    ok = WriteSeed(folder + "/chained_two_formats.ogg", chained) && ok;
    ok = WriteSeed(folder + "/trailing_bytes.ogg", trailing) && ok;
    ok = WriteSeed(folder + "/cut_short.ogg", cut) && ok;
    ok = WriteSeed(folder + "/damaged_page.ogg", damaged) && ok;
    return ok ? 0 : 1;
}
