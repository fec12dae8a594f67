// An audio device for the fuzzer: it opens always, has no thread, and plays
// only when the fuzzer pulls frames from it.
#include "platform/shared/sound_device.h"

namespace {

SoundFillFunction fillFunction = nullptr;
void* fillContext = nullptr;

}  // namespace

bool OpenSoundDevice(int rate, SoundFillFunction fill, void* context) {
    if (rate <= 0 || !fill) return false;
    fillFunction = fill;
    fillContext = context;
    return true;
}

void LockSoundDevice() {}
void UnlockSoundDevice() {}

void CloseSoundDevice() {
    fillFunction = nullptr;
    fillContext = nullptr;
}

// Mixes frameCount frames as the device's thread would. False when closed.
bool PullSoundFrames(int16_t* frames, int frameCount) {
    if (!fillFunction) return false;
    fillFunction(frames, frameCount, fillContext);
    return true;
}
