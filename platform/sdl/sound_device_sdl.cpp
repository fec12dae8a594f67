// The audio device of the sound layer on SDL's own audio: the default output
// opened for 16-bit signed stereo at the layer's rate (SDL converts if the
// hardware wants something else), pulling from the fill function on SDL's
// audio thread.
#include "platform/shared/sound_device.h"

#include <SDL.h>

#include <unistd.h>

namespace {

// About 46 ms at 44.1 kHz: short enough for a prompt start and long enough
// not to starve on a busy machine.
constexpr Uint16 deviceBufferFrames = 2048;

SDL_AudioDeviceID openDevice = 0;
SoundFillFunction fillFunction = nullptr;
void* fillContext = nullptr;
// A child made by fork() inherits these values but neither the audio thread
// nor the device: it must not wait for a thread that is not its own.
pid_t openingProcess = 0;

bool OpenInThisProcess() { return openDevice != 0 && openingProcess == getpid(); }

void PullFrames(void*, Uint8* stream, int bytes) {
    fillFunction(reinterpret_cast<int16_t*>(stream), bytes / 4, fillContext);
}

}  // namespace

bool OpenSoundDevice(int rate, SoundFillFunction fill, void* context) {
    CloseSoundDevice();
    if (rate <= 0 || !fill) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    fillFunction = fill;
    fillContext = context;

    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = deviceBufferFrames;
    wanted.callback = PullFrames;
    SDL_AudioSpec obtained{};
    openDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (openDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    openingProcess = getpid();
    SDL_PauseAudioDevice(openDevice, 0);
    return true;
}

void LockSoundDevice() {
    if (OpenInThisProcess()) SDL_LockAudioDevice(openDevice);
}

void UnlockSoundDevice() {
    if (OpenInThisProcess()) SDL_UnlockAudioDevice(openDevice);
}

void CloseSoundDevice() {
    if (openDevice == 0) return;
    if (openingProcess == getpid()) {
        SDL_CloseAudioDevice(openDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    openDevice = 0;
    fillFunction = nullptr;
    fillContext = nullptr;
}
