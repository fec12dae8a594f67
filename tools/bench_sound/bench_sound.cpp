// Measures the sound layer as the program drives it: start and music load at
// the end of start-up, then the close and restart of every switch between
// full screen and window, and resident memory while the music plays. Uses
// SDL's dummy audio driver (real-time, no sound card) unless SDL_AUDIODRIVER
// says otherwise. Run from the repository root, so data/Cristmas.ogg is found.
#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The program's sound start is timed once from nothing, then again in every round of a series of
// switches. main brings the layer up, StartMusic loads and starts the sample, and each switch
// closes the layer and repeats that same sequence. The times of each step collect in a Figures of
// their own, printed after the last switch so that printing stays out of the measurements.
// Resident memory is read before the first start and twice while the music plays.
const char* musicPath = ".\\data\\Cristmas.ogg";

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The kernel writes the line as a label, blanks, a number and a unit: for "VmRSS:   5120 kB", atol
// skips the blanks and stops at the unit, giving 5120. The result is -1 when the line or the file
// is absent.
long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// A library is mapped in several segments with a line each; the set keeps its path once, so the
// size counts files and not mappings.
size_t LoadedLibraryCount() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        size_t slash = line.find('/');
        // Looking for ".so" only from the slash on also accepts versioned names such as
        // "libm.so.6", while anonymous memory, which has no path, is passed over.
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries.insert(line.substr(slash));
    }
    return libraries.size();
}

// Print sorts in place, so front and back are the range. It needs at least one value, and for an
// even count it shows the upper middle one: of 10 values, the sixth smallest.
struct Figures {
    std::vector<double> values;
    void Add(double value) { values.push_back(value); }
    void Print(const char* name) {
        std::sort(values.begin(), values.end());
        std::printf("%-34s median %8.2f ms  range %8.2f .. %8.2f  (%zu runs)\n", name,
                    values[values.size() / 2], values.front(), values.back(), values.size());
    }
};

void StartMusic(double* loadMs, double* playMs) {
    auto start = std::chrono::steady_clock::now();
    SampleHandle music = PlatformSoundLoadSample(-1, musicPath, SoundModeLoopNormal, 0, 0);
    *loadMs = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    PlatformSoundPlay(0, music);
    *playMs = MillisecondsSince(start);
    if (!music) std::printf("warning: the music did not load\n");
}

}  // namespace

int main(int argc, char** argv) {
    int switches = argc > 1 ? std::atoi(argv[1]) : 10;
    // atoi gives 0 for text that is no number; at least one switch keeps Figures::Print from
    // reading an empty vector.
    if (switches < 1) switches = 1;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    long residentBefore = ResidentKilobytes();

    auto start = std::chrono::steady_clock::now();
    if (!PlatformSoundInit(44100, 32, 0)) {
        std::printf("the sound layer did not start\n");
        return 1;
    }
    double initMs = MillisecondsSince(start);
    double loadMs = 0, playMs = 0;
    StartMusic(&loadMs, &playMs);
    std::printf("first start:  init %.2f ms, music load %.2f ms, play %.2f ms\n", initMs, loadMs, playMs);
    std::printf("libraries loaded: %zu\n", LoadedLibraryCount());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    long residentPlaying = ResidentKilobytes();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    long residentLater = ResidentKilobytes();
    std::printf("resident: before start %ld KiB, playing 1 s %ld KiB (+%ld), 4 s %ld KiB\n", residentBefore,
                residentPlaying, residentPlaying - residentBefore, residentLater);

    Figures close, init, load, play, whole;
    for (int i = 0; i < switches; ++i) {
        auto switchStart = std::chrono::steady_clock::now();
        // Both clocks begin at the same instant, so "whole" spans close, init, load and play; the
        // pause at the end of the round is in none of the figures.
        start = switchStart;
        PlatformSoundClose();
        close.Add(MillisecondsSince(start));
        start = std::chrono::steady_clock::now();
        PlatformSoundInit(44100, 32, 0);
        init.Add(MillisecondsSince(start));
        StartMusic(&loadMs, &playMs);
        load.Add(loadMs);
        play.Add(playMs);
        whole.Add(MillisecondsSince(switchStart));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    close.Print("switch: close");
    init.Print("switch: init");
    load.Print("switch: music load");
    play.Print("switch: play");
    whole.Print("switch: sound part in all");
    PlatformSoundClose();
    return 0;
}
