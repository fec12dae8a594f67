// The sound layer of the Windows program until the shared one in
// platform/common takes over (the build leaves this file out as soon as a
// common source defines the PlatformSound* functions). Each sample is a
// whole Ogg Vorbis file decoded with stb_vorbis and converted once to the
// mixing rate in stereo; the device thread mixes every playing channel.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO 1
#include <stb_vorbis.h>
#undef L
#undef C
#undef R

#include "platform/common/data_files.h"
#include "platform/common/sound_control.h"
#include "platform/common/sound_device.h"
#include "platform/platform.h"

struct PlatformSample {
    std::vector<int16_t> frames;  // stereo, at the mixing rate
    int slot;
    bool loop;
};

namespace {

constexpr float providedSoundVersion = 3.73f;
// Larger music files are refused rather than decoded into memory.
constexpr size_t maxSoundFileBytes = 64u << 20;

struct Channel {
    const PlatformSample* sample = nullptr;
    size_t position = 0;  // next frame
};

float reportedSoundVersion = providedSoundVersion;
bool soundOpen = false;
int mixingRate = 0;
std::vector<PlatformSample*> samples;
std::vector<Channel> channels;

void MixChannels(int16_t* out, int frameCount, void*) {
    for (int i = 0; i < frameCount; ++i) {
        int left = 0;
        int right = 0;
        for (Channel& channel : channels) {
            const PlatformSample* sample = channel.sample;
            if (!sample) continue;
            size_t total = sample->frames.size() / 2;
            if (channel.position >= total) {
                if (!sample->loop) {
                    channel.sample = nullptr;
                    continue;
                }
                channel.position = 0;  // straight on from the first frame: no gap
            }
            left += sample->frames[2 * channel.position];
            right += sample->frames[2 * channel.position + 1];
            ++channel.position;
        }
        out[2 * i] = static_cast<int16_t>(left < -32768 ? -32768 : left > 32767 ? 32767 : left);
        out[2 * i + 1] = static_cast<int16_t>(right < -32768 ? -32768 : right > 32767 ? 32767 : right);
    }
}

// Decoded interleaved samples (1 or 2 channels at rate) to stereo at the
// mixing rate, by linear interpolation; a looping sample interpolates its
// last frame towards its first.
std::vector<int16_t> ToMixingFormat(const short* decoded, size_t frameCount, int sourceChannels,
                                    int rate, bool loop) {
    auto At = [&](size_t frame, int side) -> double {
        if (frame >= frameCount) frame = loop ? frame % frameCount : frameCount - 1;
        return decoded[frame * sourceChannels + (sourceChannels > 1 ? side : 0)];
    };
    size_t outFrames = static_cast<size_t>(
        static_cast<double>(frameCount) * mixingRate / rate + 0.5);
    std::vector<int16_t> out(outFrames * 2);
    double step = static_cast<double>(rate) / mixingRate;
    for (size_t i = 0; i < outFrames; ++i) {
        double where = static_cast<double>(i) * step;
        size_t frame = static_cast<size_t>(where);
        double part = where - static_cast<double>(frame);
        for (int side = 0; side < 2; ++side) {
            double value = At(frame, side) * (1.0 - part) + At(frame + 1, side) * part;
            out[2 * i + side] = static_cast<int16_t>(std::lround(value));
        }
    }
    return out;
}

int FreeSlot() {
    for (int slot = 0;; ++slot) {
        bool taken = false;
        for (const PlatformSample* sample : samples) taken = taken || sample->slot == slot;
        if (!taken) return slot;
    }
}

}  // namespace

void SetSoundVersionForTests(float version) { reportedSoundVersion = version; }

float PlatformSoundVersion() { return reportedSoundVersion; }

bool PlatformSoundInit(int mixRate, int maxChannels, unsigned) {
    if (soundOpen) PlatformSoundClose();
    if (mixRate <= 0 || maxChannels <= 0) return false;
    mixingRate = mixRate;
    channels.assign(static_cast<size_t>(maxChannels), Channel{});
    if (!OpenSoundDevice(mixRate, MixChannels, nullptr)) {
        channels.clear();
        return false;
    }
    soundOpen = true;
    return true;
}

SampleHandle PlatformSoundLoadSample(int slot, const char* path, unsigned mode, int offset,
                                     int length) {
    if (!soundOpen || !path || slot < -1 || offset < 0 || length < 0) return nullptr;
    std::vector<unsigned char> bytes;
    if (!ReadRegularFile(LocalDataName(path), maxSoundFileBytes, &bytes)) return nullptr;
    size_t begin = static_cast<size_t>(offset);
    if (begin >= bytes.size()) return nullptr;
    size_t size = bytes.size() - begin;
    if (length > 0 && static_cast<size_t>(length) < size) size = static_cast<size_t>(length);

    int sourceChannels = 0;
    int rate = 0;
    short* decoded = nullptr;
    int frameCount = stb_vorbis_decode_memory(bytes.data() + begin, static_cast<int>(size),
                                              &sourceChannels, &rate, &decoded);
    if (frameCount <= 0 || sourceChannels <= 0 || rate <= 0 || !decoded) {
        std::free(decoded);
        return nullptr;
    }
    bool loop = (mode & SoundModeLoopNormal) != 0 && (mode & SoundModeLoopOff) == 0;
    auto* sample = new PlatformSample{
        ToMixingFormat(decoded, static_cast<size_t>(frameCount), sourceChannels, rate, loop),
        slot == -1 ? FreeSlot() : slot, loop};
    std::free(decoded);

    LockSoundDevice();
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i]->slot != sample->slot) continue;
        // A sample loaded into a filled slot replaces the old one.
        for (Channel& channel : channels)
            if (channel.sample == samples[i]) channel.sample = nullptr;
        delete samples[i];
        samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    samples.push_back(sample);
    UnlockSoundDevice();
    return sample;
}

int PlatformSoundPlay(int channel, SampleHandle sample) {
    if (!soundOpen || !sample || channel < 0 || channel >= static_cast<int>(channels.size()))
        return -1;
    LockSoundDevice();
    channels[static_cast<size_t>(channel)] = Channel{sample, 0};
    UnlockSoundDevice();
    return channel;
}

void PlatformSoundClose() {
    if (!soundOpen) return;
    CloseSoundDevice();
    for (PlatformSample* sample : samples) delete sample;
    samples.clear();
    channels.clear();
    soundOpen = false;
}
