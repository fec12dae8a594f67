// The sound layer's one call beyond the five of the sound library it
// replaces: a sample over music that is still arriving (music_source.h).
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/shared/music_source.h"

// Like PlatformSoundLoadSample, over a source whose bytes the caller goes on
// appending. It is kept without waiting for any byte: a play starts a
// stream that is silent until the music's first headers and frames have
// come. Null when the layer is not started.
SampleHandle LoadArrivingMusicSample(int slot, std::shared_ptr<const MusicSource> source, unsigned mode);
