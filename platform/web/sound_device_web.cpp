// The audio output in the browser: Web Audio. The page makes its
// AudioContext when the user answers the first notice (a browser starts
// sound only after a user gesture); this device pulls frames from the fill
// function in a ScriptProcessorNode's callback, which runs on the page's one
// thread between the program's waits, so the fill never overlaps the
// program. (An AudioWorklet would have to be fed from this thread too, by
// timers, which a hidden page gets once a second; the processor's callback
// goes on at its pace.) A context at another rate than the device's is fed
// through a linear resampler (web_bridge.js). Without an AudioContext there
// is no device.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/shared/sound_device.h"
#include "platform/web/web_bridge.h"

namespace {

struct WebSoundDevice {
    bool open = false;
    int lockDepth = 0;
    SoundFillFunction fill = nullptr;
    void* context = nullptr;
    std::vector<int16_t> frames;
};

WebSoundDevice device;

// Frames the browser asks for in one callback: about 93 ms at 44.1 kHz, so a
// slow frame of the program (a picture decoded, a font built) is not heard.
const int callbackFrames = 4096;

}  // namespace

// Called by the processor's callback: fills frameCount stereo frames and
// returns where they are.
EMSCRIPTEN_KEEPALIVE int16_t* WebSoundFill(int frameCount) {
    if (frameCount < 1) frameCount = 1;
    device.frames.resize(static_cast<size_t>(frameCount) * 2);
    if (device.open && device.lockDepth == 0) {
        device.fill(device.frames.data(), frameCount, device.context);
    } else {
        for (int16_t& sample : device.frames) sample = 0;
    }
    return device.frames.data();
}

bool OpenSoundDevice(int rate, SoundFillFunction fill, void* context) {
    if (device.open || !fill || rate <= 0) return false;
    device.fill = fill;
    device.context = context;
    device.frames.assign(static_cast<size_t>(callbackFrames) * 4, 0);
    device.open = true;
    if (!WebOpenAudio(rate, callbackFrames)) {
        device = WebSoundDevice{};
        return false;
    }
    return true;
}

void LockSoundDevice() { ++device.lockDepth; }

void UnlockSoundDevice() {
    if (device.lockDepth > 0) --device.lockDepth;
}

void CloseSoundDevice() {
    if (!device.open) return;
    WebCloseAudio();
    device.open = false;
    device.fill = nullptr;
    device.context = nullptr;
}
