// Test hooks of the sound layer (sound_mixer.cpp): settings that the program
// itself never changes but that tests need to vary.
#pragma once

#include <memory>

#include "platform/shared/music_source.h"

// Makes PlatformSoundVersion report this value from now on, so tests can
// play an older or broken library. The real level is 3.73.
void SetSoundVersionForTests(float version);

// Closes the sound layer and also the audio device that it keeps open from
// one start to the next. Runs by itself at the end of the process; tests
// call it to make the next start open the device afresh (for another driver
// or output file).
void ReleaseSoundOutput();

// The music a channel plays, from another thread than the audio device's;
// null when the channel plays nothing.
std::shared_ptr<const MusicSource> ChannelMusicForTests(int channel);
