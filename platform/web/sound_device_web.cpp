// The audio output in the browser: Web Audio. The page makes its
// AudioContext when the user answers the first notice (a browser starts
// sound only after a user gesture); this device pulls frames from the fill
// function in a ScriptProcessorNode's callback, which runs on the page's one
// thread between the program's waits, so the fill never overlaps the
// program. (An AudioWorklet would have to be fed from this thread too, by
// timers, which a hidden page gets once a second; the processor's callback
// goes on at its pace.) A context at another rate than the device's is fed
// through a linear resampler. Without an AudioContext there is no device.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/shared/sound_device.h"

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

// Connects processor -> gain -> destination on the page's context; the gain
// node is the output the page's hooks name. False when there is no context.
EM_JS(int, WebOpenAudio, (int rate, int frames), {
    const hooks = window.solvinter || (window.solvinter = {});
    const context = hooks.audioContext;
    if (!context || !context.createScriptProcessor) return 0;
    try {
        const processor = context.createScriptProcessor(frames, 0, 2);
        const output = context.createGain();
        const step = rate / context.sampleRate;
        // Frames pulled but not yet played when the rates differ, and where
        // the next output frame falls among them.
        let pendingLeft = [];
        let pendingRight = [];
        let position = 0;
        processor.onaudioprocess = function(event) {
            const left = event.outputBuffer.getChannelData(0);
            const right = event.outputBuffer.getChannelData(1);
            const count = left.length;
            if (step == 1) {
                const at = _WebSoundFill(count) >> 1;
                for (let i = 0; i < count; ++i) {
                    left[i] = HEAP16[at + 2 * i] / 32768;
                    right[i] = HEAP16[at + 2 * i + 1] / 32768;
                }
                return;
            }
            const wanted = Math.floor(position + count * step) + 2;
            if (pendingLeft.length < wanted) {
                const more = wanted - pendingLeft.length;
                const at = _WebSoundFill(more) >> 1;
                for (let i = 0; i < more; ++i) {
                    pendingLeft.push(HEAP16[at + 2 * i] / 32768);
                    pendingRight.push(HEAP16[at + 2 * i + 1] / 32768);
                }
            }
            for (let i = 0; i < count; ++i) {
                const index = Math.floor(position);
                const weight = position - index;
                left[i] = pendingLeft[index] + (pendingLeft[index + 1] - pendingLeft[index]) * weight;
                right[i] = pendingRight[index] + (pendingRight[index + 1] - pendingRight[index]) * weight;
                position += step;
            }
            const played = Math.floor(position);
            pendingLeft = pendingLeft.slice(played);
            pendingRight = pendingRight.slice(played);
            position -= played;
        };
        processor.connect(output);
        output.connect(context.destination);
        hooks.solvinterProcessor = processor;
        hooks.audioOutput = output;
        if (context.state != "running") context.resume().catch(function(){});
        return 1;
    } catch (error) {
        return 0;
    }
});

EM_JS(void, WebCloseAudio, (), {
    const hooks = window.solvinter || {};
    if (hooks.solvinterProcessor) {
        hooks.solvinterProcessor.onaudioprocess = null;
        hooks.solvinterProcessor.disconnect();
        hooks.solvinterProcessor = null;
    }
    // The output node stays connected, to the speakers and to whatever a
    // listener put on it: it carries silence from now on.
});

}  // namespace

// Called by the processor's callback: fills frameCount stereo frames and
// returns where they are.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* WebSoundFill(int frameCount) {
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
