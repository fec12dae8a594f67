// The audio output on Windows: winmm's waveOut, 16-bit stereo at the opened
// rate, fed by a thread of its own that keeps three buffers queued. The
// device signals an event each time it has played a buffer; the thread then
// refills that buffer from the fill function and queues it again.
// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <mmsystem.h>

#include <cstring>

#include "platform/shared/sound_device.h"

namespace {

// Three buffers of 2048 frames: about 46 ms each at 44.1 kHz, so the device
// always holds one to two buffers while the third is being filled.
constexpr int bufferCount = 3;
constexpr int bufferFrames = 2048;

struct WaveOutput {
    HWAVEOUT device = nullptr;
    HANDLE bufferDone = nullptr;  // set by the device when a buffer is played
    HANDLE thread = nullptr;
    CRITICAL_SECTION fillLock;
    bool lockReady = false;
    volatile LONG stopping = 0;
    SoundFillFunction fill = nullptr;
    void* context = nullptr;
    WAVEHDR headers[bufferCount];
    int16_t samples[bufferCount][bufferFrames * 2];
};

WaveOutput output;

void FillAndQueue(WAVEHDR* header, int16_t* samples) {
    EnterCriticalSection(&output.fillLock);
    output.fill(samples, bufferFrames, output.context);
    LeaveCriticalSection(&output.fillLock);
    header->dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    waveOutWrite(output.device, header, sizeof(WAVEHDR));
}

DWORD WINAPI FeedDevice(LPVOID) {
    for (int i = 0; i < bufferCount; ++i) FillAndQueue(&output.headers[i], output.samples[i]);
    while (!InterlockedCompareExchange(&output.stopping, 0, 0)) {
        // The time-out only guards against a lost signal.
        WaitForSingleObject(output.bufferDone, 100);
        for (int i = 0; i < bufferCount; ++i) {
            if (InterlockedCompareExchange(&output.stopping, 0, 0)) break;
            if (output.headers[i].dwFlags & WHDR_DONE) FillAndQueue(&output.headers[i], output.samples[i]);
        }
    }
    return 0;
}

// Releases whatever an open left behind, in reverse order; harmless on parts
// that were never made.
void ReleaseOutput() {
    if (output.device) {
        waveOutReset(output.device);  // returns every queued buffer as done
        for (WAVEHDR& header : output.headers) {
            if (header.dwFlags & WHDR_PREPARED)
                waveOutUnprepareHeader(output.device, &header, sizeof(WAVEHDR));
        }
        waveOutClose(output.device);
        output.device = nullptr;
    }
    if (output.bufferDone) {
        CloseHandle(output.bufferDone);
        output.bufferDone = nullptr;
    }
    output.fill = nullptr;
    output.context = nullptr;
}

}  // namespace

bool OpenSoundDevice(int rate, SoundFillFunction fill, void* context) {
    if (output.device || !fill || rate <= 0) return false;
    if (!output.lockReady) {
        InitializeCriticalSection(&output.fillLock);
        output.lockReady = true;
    }
    output.bufferDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!output.bufferDone) return false;

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = 0;
    if (waveOutOpen(&output.device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(output.bufferDone), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        output.device = nullptr;
        ReleaseOutput();
        return false;
    }

    output.fill = fill;
    output.context = context;
    for (int i = 0; i < bufferCount; ++i) {
        WAVEHDR& header = output.headers[i];
        std::memset(&header, 0, sizeof header);
        header.lpData = reinterpret_cast<LPSTR>(output.samples[i]);
        header.dwBufferLength = sizeof output.samples[i];
        if (waveOutPrepareHeader(output.device, &header, sizeof header) != MMSYSERR_NOERROR) {
            ReleaseOutput();
            return false;
        }
    }

    InterlockedExchange(&output.stopping, 0);
    output.thread = CreateThread(nullptr, 0, FeedDevice, nullptr, 0, nullptr);
    if (!output.thread) {
        ReleaseOutput();
        return false;
    }
    // Mixing late is heard at once; drawing late is not.
    SetThreadPriority(output.thread, THREAD_PRIORITY_TIME_CRITICAL);
    return true;
}

void LockSoundDevice() {
    if (output.lockReady) EnterCriticalSection(&output.fillLock);
}

void UnlockSoundDevice() {
    if (output.lockReady) LeaveCriticalSection(&output.fillLock);
}

void CloseSoundDevice() {
    if (output.thread) {
        InterlockedExchange(&output.stopping, 1);
        SetEvent(output.bufferDone);
        WaitForSingleObject(output.thread, INFINITE);
        CloseHandle(output.thread);
        output.thread = nullptr;
    }
    ReleaseOutput();
}
