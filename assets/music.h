// The looping background music, through the platform's sound layer.
#pragma once

// Returns true once sound output has started; on failure it tells the user
// and ends the process with status 1.
bool StartSoundSystem();
void StartMusic();
void StopSound();
