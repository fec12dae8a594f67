// The music: checked and started after the loading bar is full, looped until
// the window closes, restarted from its beginning with every new window.
#include "assets/music.h"

#include "platform/platform.h"

namespace {

const float requiredSoundVersion = 3.73f;

[[noreturn]] void FailSound(const char* text) {
    PlatformShowNotice(text, "Error", NoticeIconError, NoticeButtonsOk);
    PlatformExitProcess(1);
}

}  // namespace

bool StartSoundSystem() {
    float version = PlatformSoundVersion();
    // Written so that a version that does not compare (NaN) counts as too low.
    if (!(version >= requiredSoundVersion)) FailSound("FMOD version error.");
    if (!PlatformSoundInit(44100, 32, 0)) FailSound("FMOD init error.");
    return true;
}

void StartMusic() {
    SampleHandle music = PlatformSoundLoadSample(-1, ".\\data\\Cristmas.ogg", SoundModeLoopNormal, 0, 0);
    PlatformSoundPlay(0, music);
}

void StopSound() { PlatformSoundClose(); }
