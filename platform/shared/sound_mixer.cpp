// The sound layer behind the seam: a small replacement for the five calls of
// the sound library that the program was written against, over one audio
// device (sound_device.h). Samples are Ogg Vorbis files kept compressed;
// each playing channel streams its sample through its own decoder inside
// the device's fill function, so nothing is decoded ahead of need.
//
// The device stays open from the first start to the end of the process: a
// close stops every channel at once (the device then plays silence), and the
// next start finds the device ready. Reopening an audio device costs a
// noticeable pause on some systems, and the program closes and starts the
// layer at every switch between full screen and window.
#include "platform/shared/sound_mixer.h"
#include "platform/platform.h"
#include "platform/shared/data_files.h"
#include "platform/shared/music_stream.h"
#include "platform/shared/sound_control.h"
#include "platform/shared/sound_device.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct PlatformSample {
    std::shared_ptr<const MusicSource> source;
    MusicStream* firstStream;  // opened by the load, taken by the first play
    int slot;
    bool loop;
};

namespace {

constexpr float providedSoundVersion = 3.73f;
// More channels than this is a caller's mistake, not a need.
constexpr int maxChannelCount = 1024;

struct Channel {
    PlatformSample* sample;
    MusicStream* stream;  // null when the channel is free
    bool loop;
};

float reportedSoundVersion = providedSoundVersion;
PreparedMusicHook preparedMusicHook = nullptr;
bool soundOpen = false;
bool deviceOpen = false;
bool closeAtExitRegistered = false;
int deviceRate = 0;
std::vector<PlatformSample*> loadedSamples;
// Read by the fill function: changed only while the device is locked.
std::vector<Channel> channels;
// The fill function's own mixing memory.
std::vector<float> mixBuffer;

int16_t ToSample(float value) {
    float scaled = value * 32768.0f;
    if (!(scaled > -32768.0f)) return scaled != scaled ? 0 : -32768;  // NaN is silence
    if (scaled >= 32767.0f) return 32767;
    return static_cast<int16_t>(std::lrint(scaled));
}

void FillFromChannels(int16_t* frames, int frameCount, void*) {
    size_t values = static_cast<size_t>(frameCount) * 2;
    if (mixBuffer.size() < values) {
        try {
            mixBuffer.resize(values);
        } catch (const std::bad_alloc&) {
            for (size_t i = 0; i < values; ++i) frames[i] = 0;
            return;
        }
    }
    for (size_t i = 0; i < values; ++i) mixBuffer[i] = 0.0f;
    for (Channel& channel : channels) {
        if (!channel.stream) continue;
        if (MixMusicStream(channel.stream, mixBuffer.data(), frameCount, channel.loop) == MusicMixed::ended) {
            // Played to its end: the channel is free again.
            CloseMusicStream(channel.stream);
            channel.stream = nullptr;
            channel.sample = nullptr;
        }
    }
    for (size_t i = 0; i < values; ++i) frames[i] = ToSample(mixBuffer[i]);
}

// Takes the channels' streams away from the fill function; the caller closes them.
std::vector<MusicStream*> StopChannels(const PlatformSample* onlySample) {
    std::vector<MusicStream*> stopped;
    LockSoundDevice();
    for (Channel& channel : channels) {
        if (channel.stream && (!onlySample || channel.sample == onlySample)) {
            stopped.push_back(channel.stream);
            channel = Channel{nullptr, nullptr, false};
        }
    }
    UnlockSoundDevice();
    return stopped;
}

void FreeSample(PlatformSample* sample) {
    for (MusicStream* stream : StopChannels(sample)) CloseMusicStream(stream);
    CloseMusicStream(sample->firstStream);
    delete sample;
}

int FreeSlotNumber() {
    int slot = 0;
    for (bool taken = true; taken;) {
        taken = false;
        for (const PlatformSample* sample : loadedSamples) {
            if (sample->slot == slot) {
                taken = true;
                ++slot;
                break;
            }
        }
    }
    return slot;
}

// A sample loaded again into a slot that is already filled replaces the old one.
void EmptySlot(int slot) {
    for (size_t i = 0; i < loadedSamples.size(); ++i) {
        if (loadedSamples[i]->slot == slot) {
            FreeSample(loadedSamples[i]);
            loadedSamples.erase(loadedSamples.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Only length bytes from offset (length 0 then means "to the end of the
// file").
bool ReadSoundData(const char* path, int offset, int length, std::vector<unsigned char>* bytes) {
    if (offset < 0 || length < 0) return false;
    if (!ReadRegularFile(LocalDataName(path), maxMusicFileBytes, bytes)) return false;
    size_t start = static_cast<size_t>(offset);
    if (start >= bytes->size()) return false;
    size_t end = length == 0 ? bytes->size() : start + static_cast<size_t>(length);
    if (end > bytes->size()) end = bytes->size();
    bytes->erase(bytes->begin() + static_cast<std::ptrdiff_t>(end), bytes->end());
    bytes->erase(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

}  // namespace

void SetSoundVersionForTests(float version) { reportedSoundVersion = version; }

void ReleaseSoundOutput() {
    PlatformSoundClose();
    if (!deviceOpen) return;
    CloseSoundDevice();
    deviceOpen = false;
    deviceRate = 0;
}

float PlatformSoundVersion() { return reportedSoundVersion; }

bool PlatformSoundInit(int mixRate, int maxChannels, unsigned flags) {
    (void)flags;  // the layer has no options of its own
    // Starting again while open begins afresh, as after a close.
    if (soundOpen) PlatformSoundClose();
    if (mixRate <= 0 || maxChannels <= 0 || maxChannels > maxChannelCount) return false;

    if (deviceOpen && deviceRate != mixRate) ReleaseSoundOutput();
    if (!deviceOpen) {
        if (!OpenSoundDevice(mixRate, FillFromChannels, nullptr)) return false;
        deviceOpen = true;
        deviceRate = mixRate;
        if (!closeAtExitRegistered) closeAtExitRegistered = std::atexit(ReleaseSoundOutput) == 0;
    }
    LockSoundDevice();
    channels.assign(static_cast<size_t>(maxChannels), Channel{nullptr, nullptr, false});
    UnlockSoundDevice();
    soundOpen = true;
    return true;
}

namespace {

SampleHandle KeepSample(int slot, std::shared_ptr<const MusicSource> source, MusicStream* firstStream,
                        unsigned mode) {
    if (slot == -1) {
        slot = FreeSlotNumber();
    } else {
        EmptySlot(slot);
    }
    bool loop = (mode & SoundModeLoopNormal) != 0 && (mode & SoundModeLoopOff) == 0;
    PlatformSample* sample = new PlatformSample{std::move(source), firstStream, slot, loop};
    loadedSamples.push_back(sample);
    return sample;
}

}  // namespace

namespace {

// A music file read as it arrives feeds its source while the source lives:
// once the sample is freed (the layer closed), the next piece ends the read.
bool TakeMusicPiece(void* context, const unsigned char* bytes, size_t count) {
    std::shared_ptr<MusicSource> source = static_cast<std::weak_ptr<MusicSource>*>(context)->lock();
    return source && AppendMusicBytes(source.get(), bytes, count);
}

void EndMusicArrival(void* context, bool whole) {
    auto* held = static_cast<std::weak_ptr<MusicSource>*>(context);
    if (std::shared_ptr<MusicSource> source = held->lock())
        FinishMusicBytes(source.get(), whole ? MusicInputEnd::allArrived : MusicInputEnd::readFailed);
    delete held;
}

// Where the platform reads files as they arrive (the browser), the music
// plays from its first pages on, rather than after the whole file. Null
// where files are read whole.
SampleHandle LoadMusicAsItArrives(int slot, const char* path, unsigned mode) {
    std::shared_ptr<MusicSource> source = CreateMusicSource();
    if (!source) return nullptr;
    auto* held = new (std::nothrow) std::weak_ptr<MusicSource>(source);
    if (!held) return nullptr;
    if (!StartFileArrival(LocalDataName(path), maxMusicFileBytes,
                          FileArrivalSink{TakeMusicPiece, EndMusicArrival, held})) {
        delete held;
        return nullptr;
    }
    return LoadArrivingMusicSample(slot, std::move(source), mode);
}

}  // namespace

SampleHandle PlatformSoundLoadSample(int slot, const char* path, unsigned mode, int offset, int length) {
    if (!soundOpen || !path || slot < -1) return nullptr;
    if (offset == 0 && length == 0) {
        if (SampleHandle arriving = LoadMusicAsItArrives(slot, path, mode)) return arriving;
    }
    std::shared_ptr<const MusicSource> source;
    MusicStream* firstStream = nullptr;
    if (offset == 0 && length == 0) {
        std::string name = LocalDataName(path);
        if (!(preparedMusicHook && preparedMusicHook(name, deviceRate, &source, &firstStream)) &&
            !OpenMusicFile(name, deviceRate, &source, &firstStream))
            return nullptr;
    } else {
        std::vector<unsigned char> bytes;
        if (!ReadSoundData(path, offset, length, &bytes)) return nullptr;
        if (!OpenMusic(std::move(bytes), deviceRate, &source, &firstStream)) return nullptr;
    }
    return KeepSample(slot, std::move(source), firstStream, mode);
}

namespace {

bool TakeFilePiece(void* source, const unsigned char* bytes, size_t count) {
    return AppendMusicBytes(static_cast<MusicSource*>(source), bytes, count);
}

}  // namespace

// The file goes into the source a piece at a time, so that its bytes are
// held once, as the source keeps them, and no more than they need: a copy
// of the whole file beside them would double the memory of the load and its
// page faults.
bool OpenMusicFile(const std::string& localName, int outputRate, std::shared_ptr<const MusicSource>* source,
                   MusicStream** firstStream) {
    if (outputRate <= 0) return false;
    std::shared_ptr<MusicSource> music = CreateMusicSource();
    if (!music || !ReadRegularFileInPieces(localName, maxMusicFileBytes, TakeFilePiece, music.get()))
        return false;
    FinishMusicBytes(music.get(), MusicInputEnd::allArrived);
    TrimMusicSource(music.get());
    MusicStream* stream = OpenFirstMusicStream(music, outputRate);
    if (!stream) return false;
    *source = std::move(music);
    *firstStream = stream;
    return true;
}

void SetPreparedMusicHook(PreparedMusicHook hook) { preparedMusicHook = hook; }

std::shared_ptr<const MusicSource> ChannelMusicForTests(int channel) {
    std::shared_ptr<const MusicSource> music;
    LockSoundDevice();
    if (channel >= 0 && channel < static_cast<int>(channels.size()) && channels[channel].stream)
        music = channels[channel].sample->source;
    UnlockSoundDevice();
    return music;
}

SampleHandle LoadArrivingMusicSample(int slot, std::shared_ptr<const MusicSource> source, unsigned mode) {
    if (!soundOpen || !source || slot < -1) return nullptr;
    return KeepSample(slot, std::move(source), nullptr, mode);
}

int PlatformSoundPlay(int channel, SampleHandle sample) {
    if (!soundOpen || !sample) return -1;
    // -1 asks for any free channel.
    if (channel < -1 || channel >= static_cast<int>(channels.size())) return -1;
    MusicStream* stream = sample->firstStream;
    sample->firstStream = nullptr;
    if (!stream) stream = OpenMusicStream(sample->source, deviceRate);
    if (!stream) return -1;

    MusicStream* replaced = nullptr;
    LockSoundDevice();
    if (channel == -1) {
        for (size_t i = 0; i < channels.size() && channel == -1; ++i) {
            if (!channels[i].stream) channel = static_cast<int>(i);
        }
    }
    if (channel != -1) {
        replaced = channels[static_cast<size_t>(channel)].stream;
        channels[static_cast<size_t>(channel)] = Channel{sample, stream, sample->loop};
        stream = nullptr;
    }
    UnlockSoundDevice();
    CloseMusicStream(replaced);
    CloseMusicStream(stream);  // no free channel was found
    return channel;
}

void PlatformSoundClose() {
    if (!soundOpen) return;
    for (MusicStream* stream : StopChannels(nullptr)) CloseMusicStream(stream);
    for (PlatformSample* sample : loadedSamples) FreeSample(sample);
    loadedSamples.clear();
    soundOpen = false;
}
