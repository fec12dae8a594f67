// Fuzzes the music as the program starts it: the input is written to the
// music file, loaded with the program's own arguments (slot -1, forward
// looping, offset 0, length 0) and played on channel 0; then the device's
// fill function runs for several seconds of output, which covers many loops
// of a small file. Every input must give either no sample or one that plays.
// Then the same input arrives as a download does, in as many pieces (up to
// 64) as the input's first byte says, with a stretch of the music mixed
// after each.
#include "platform/platform.h"
#include "platform/shared/music_stream.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

bool PullSoundFrames(int16_t* frames, int frameCount);

namespace {

constexpr int mixRate = 44100;
constexpr int framesPerPull = 2048;
constexpr int pullsPerInput = 64;  // about 3 s of output
constexpr int framesPerPiece = 512;
constexpr size_t maxPieces = 64;
constexpr int framesAfterArrival = 16 * 2048;

std::string musicPath;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/fuzz_music_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    musicPath = std::string(folder) + "/Cristmas.ogg";
    // The folder is removed with the process's last input.
    std::atexit([] {
        std::remove(musicPath.c_str());
        rmdir(musicPath.substr(0, musicPath.rfind('/')).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteFile(musicPath, data, size)) std::abort();
    if (!PlatformSoundInit(mixRate, 32, 0)) std::abort();
    SampleHandle music = PlatformSoundLoadSample(-1, musicPath.c_str(), SoundModeLoopNormal, 0, 0);
    int channel = PlatformSoundPlay(0, music);
    if (music && channel != 0) std::abort();  // a loaded sample always plays
    static int16_t frames[2 * framesPerPull];
    for (int i = 0; music && i < pullsPerInput; ++i) PullSoundFrames(frames, framesPerPull);
    PlatformSoundClose();

    std::shared_ptr<MusicSource> arriving = CreateMusicSource();
    MusicStream* stream = OpenMusicStream(arriving, mixRate);
    if (!arriving || !stream) std::abort();
    static float mix[2 * framesAfterArrival];
    size_t pieces = size > 0 ? 1 + data[0] % maxPieces : 1;
    size_t piece = size / pieces + 1;
    for (size_t at = 0; at < size; at += piece) {
        AppendMusicBytes(arriving.get(), data + at, size - at < piece ? size - at : piece);
        MixMusicStream(stream, mix, framesPerPiece, true);
    }
    FinishMusicBytes(arriving.get(), size % 2 ? MusicInputEnd::readFailed : MusicInputEnd::allArrived);
    MixMusicStream(stream, mix, framesAfterArrival, true);
    CloseMusicStream(stream);
    return 0;
}
