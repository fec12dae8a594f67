// The sound layer behind the seam, built on SDL2_mixer over SDL audio: a
// small replacement for the five calls of the sound library that the program
// was written against. Samples are whole decoded files held in memory, each
// remembered here so that closing the layer frees them all.
#include "platform/common/sound_control.h"
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct PlatformSample {
    Mix_Chunk* chunk;
    int slot;
    bool loop;
};

namespace {

constexpr float providedSoundVersion = 3.73f;
// Frames per mixing pass: about 46 ms at 44.1 kHz, short enough for a prompt
// start and long enough not to starve on a busy machine.
constexpr int mixChunkFrames = 2048;

float reportedSoundVersion = providedSoundVersion;
bool soundOpen = false;
std::vector<PlatformSample*> loadedSamples;

std::string ToLocalPath(const char* path)
{
    std::string local(path);
    for (char& c : local) {
        if (c == '\\') c = '/';
    }
    return local;
}

void FreeSample(PlatformSample* sample)
{
    Mix_FreeChunk(sample->chunk);
    delete sample;
}

int FreeSlotNumber()
{
    int slot = 0;
    for (bool taken = true; taken; ) {
        taken = false;
        for (const PlatformSample* sample : loadedSamples) {
            if (sample->slot == slot) {
                taken = true;
                ++slot;
                break;
            }
        }
    }
    return slot;
}

// A sample loaded again into a slot that is already filled replaces the old one.
void EmptySlot(int slot)
{
    for (size_t i = 0; i < loadedSamples.size(); ++i) {
        if (loadedSamples[i]->slot == slot) {
            FreeSample(loadedSamples[i]);
            loadedSamples.erase(loadedSamples.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// The whole file, or only length bytes from offset when either is given
// (length 0 then means "to the end of the file").
SDL_RWops* OpenSoundData(const std::string& path, int offset, int length,
                         std::vector<unsigned char>* bytes)
{
    if (offset == 0 && length == 0) return SDL_RWFromFile(path.c_str(), "rb");
    if (offset < 0 || length < 0) return nullptr;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    bool ok = std::fseek(file, offset, SEEK_SET) == 0;
    unsigned char buffer[65536];
    while (ok) {
        size_t want = sizeof buffer;
        if (length > 0) {
            size_t left = static_cast<size_t>(length) - bytes->size();
            if (left == 0) break;
            if (left < want) want = left;
        }
        size_t got = std::fread(buffer, 1, want, file);
        bytes->insert(bytes->end(), buffer, buffer + got);
        if (got < want) break;
    }
    std::fclose(file);
    if (!ok || bytes->empty()) return nullptr;
    return SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
}

}  // namespace

void SetSoundVersionForTests(float version)
{
    reportedSoundVersion = version;
}

float PlatformSoundVersion()
{
    return reportedSoundVersion;
}

bool PlatformSoundInit(int mixRate, int maxChannels, unsigned flags)
{
    (void)flags;  // the layer has no options of its own
    // Starting again while open begins afresh, as after a close.
    if (soundOpen) PlatformSoundClose();
    if (mixRate <= 0 || maxChannels <= 0) return false;

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Ogg support missing is not an output failure: loading then fails and
    // the scene runs silent, as for an unreadable file.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(mixRate, AUDIO_S16SYS, 2, mixChunkFrames) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(maxChannels);
    soundOpen = true;
    return true;
}

SampleHandle PlatformSoundLoadSample(int slot, const char* path, unsigned mode, int offset,
                                     int length)
{
    if (!soundOpen || !path || slot < -1) return nullptr;
    std::vector<unsigned char> bytes;
    SDL_RWops* data = OpenSoundData(ToLocalPath(path), offset, length, &bytes);
    if (!data) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(data, 1);
    if (!chunk) return nullptr;
    if (chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        return nullptr;
    }

    if (slot == -1) {
        slot = FreeSlotNumber();
    } else {
        EmptySlot(slot);
    }
    bool loop = (mode & SoundModeLoopNormal) != 0 && (mode & SoundModeLoopOff) == 0;
    PlatformSample* sample = new PlatformSample{chunk, slot, loop};
    loadedSamples.push_back(sample);
    return sample;
}

int PlatformSoundPlay(int channel, SampleHandle sample)
{
    if (!soundOpen || !sample) return -1;
    // -1 asks for any free channel, as Mix_PlayChannel does.
    if (channel < -1 || channel >= Mix_AllocateChannels(-1)) return -1;
    return Mix_PlayChannel(channel, sample->chunk, sample->loop ? -1 : 0);
}

void PlatformSoundClose()
{
    if (!soundOpen) return;
    Mix_HaltChannel(-1);
    for (PlatformSample* sample : loadedSamples) FreeSample(sample);
    loadedSamples.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    soundOpen = false;
}
