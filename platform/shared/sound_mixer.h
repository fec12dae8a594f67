// The sound layer's calls beyond the five of the sound library it replaces:
// a sample over music that is still arriving (music_source.h), and music
// read and checked ahead of its load (the Linux start-up worker).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/shared/music_source.h"
#include "platform/shared/music_stream.h"

// Like PlatformSoundLoadSample, over a source whose bytes the caller goes on
// appending. It is kept without waiting for any byte: a play starts a
// stream that is silent until the music's first headers and frames have
// come. Null when the layer is not started.
SampleHandle LoadArrivingMusicSample(int slot, std::shared_ptr<const MusicSource> source, unsigned mode);

// A whole music file on disk (a name of this platform) read, checked and its
// first stream opened at outputRate, as a load of the whole file does it.
// False, with nothing kept, when it is missing, not a regular file,
// unreadable or not music that plays. Touches nothing but its arguments, so
// it may run on any thread.
bool OpenMusicFile(const std::string& localName, int outputRate, std::shared_ptr<const MusicSource>* source,
                   MusicStream** firstStream);

// Asked first by a load of a whole file, with its name as OpenMusicFile
// takes it and the layer's rate: music already read and checked from the
// file as it is now, with its first stream at that rate, as OpenMusicFile
// would give it. False when the load has to read the file itself.
typedef bool (*PreparedMusicHook)(const std::string& localName, int outputRate,
                                  std::shared_ptr<const MusicSource>* source, MusicStream** firstStream);
void SetPreparedMusicHook(PreparedMusicHook hook);
