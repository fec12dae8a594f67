// The audio output under the sound layer: one device playing 16-bit signed
// stereo frames, interleaved left then right, at the rate it was opened with.
// The device pulls frames from a fill function on its own thread. Each backend
// provides one implementation (SDL audio on Linux, winmm waveOut on Windows);
// mixing, decoding, streaming and looping live above it and are shared.
#pragma once

#include <cstdint>

// Writes frameCount stereo frames (2 * frameCount samples) into frames. Runs
// on the device's thread; it must not block and must always fill the buffer
// (silence when there is nothing to play).
typedef void (*SoundFillFunction)(int16_t* frames, int frameCount, void* context);

// Opens the default output device at rate Hz and starts pulling from fill.
// False, with nothing left open, when there is no usable device.
bool OpenSoundDevice(int rate, SoundFillFunction fill, void* context);
// While the device is locked, fill is not running and does not start, so the
// caller may change what fill reads. Harmless when the device is not open.
void LockSoundDevice();
void UnlockSoundDevice();
// Stops pulling, waits until fill has returned for the last time, and closes
// the device. Harmless when it is not open, and safe to call twice.
void CloseSoundDevice();
