// Tests of the Win32 backend's own code, run under Wine by
// run_wine_scenario.sh: data-file reading, picture decoding into an upright
// bottom-up bitmap, the current directory, the verse font's code page, and
// the waveOut device.
//
// usage: backend_tests.exe FIXTURES with-device|no-device
//   FIXTURES holds top-red.jpg (64x32: top half red, bottom half blue),
//   empty.bin, four.bin ("four"), not-a-picture.jpg (text) and huge.jpg (a
//   small JPEG whose frame header claims 65500x65500 pixels).
// Prints one line per failed check; the exit status is the number of them.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/data_files.h"
#include "platform/shared/sound_device.h"
#include "platform/win32/platform_win32.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
    if (ok) return;
    ++failures;
    std::printf("FAILED: %s\n", what.c_str());
}

bool GatherPiece(void* gathered, const unsigned char* bytes, size_t count) {
    static_cast<std::string*>(gathered)->append(reinterpret_cast<const char*>(bytes), count);
    return true;
}

void TestDataFiles(const std::string& fixtures) {
    std::vector<unsigned char> bytes{1, 2, 3};
    Check(ReadRegularFile(fixtures + "\\four.bin", 100, &bytes) &&
              std::string(bytes.begin(), bytes.end()) == "four",
          "a regular file is read whole");
    Check(ReadRegularFile(fixtures + "\\four.bin", 4, &bytes), "a file of exactly the cap is read");
    std::string pieces;
    Check(ReadRegularFileInPieces(fixtures + "\\four.bin", 4, GatherPiece, &pieces) && pieces == "four",
          "a file of exactly the cap is read in pieces");

    struct Refused {
        std::string path;
        size_t cap;
        const char* why;
    };
    const Refused refused[] = {
        {fixtures + "\\four.bin", 3, "a file over the cap"},
        {fixtures + "\\empty.bin", 100, "an empty file"},
        {fixtures + "\\missing.bin", 100, "a missing file"},
        {fixtures, 100, "a folder"},
        {"NUL", 100, "the NUL device"},
        {"CONIN$", 100, "the console"},
        {"\\\\.\\pipe\\solvinter-test", 100, "a named pipe"},
    };
    // A pipe with a server and no writer: a read from it would wait for ever.
    HANDLE pipe = CreateNamedPipeA("\\\\.\\pipe\\solvinter-test", PIPE_ACCESS_OUTBOUND,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 2, 64, 64, 0, nullptr);
    Check(pipe != INVALID_HANDLE_VALUE, "the test pipe is made");
    for (const Refused& item : refused) {
        bytes.assign(3, 7);
        bool read = ReadRegularFile(item.path, item.cap, &bytes);
        Check(!read && bytes.empty(), std::string(item.why) + " is refused with nothing kept");
        pieces.clear();
        read = ReadRegularFileInPieces(item.path, item.cap, GatherPiece, &pieces);
        Check(!read && pieces.empty(), std::string(item.why) + " is refused in pieces, none given");
    }
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);

    Check(LocalDataName(".\\data\\Cristmas.ogg") == ".\\data\\Cristmas.ogg",
          "the program's names keep their backslashes");
    Check(LocalDataName(nullptr).empty(), "no name gives an empty name");
    Check(PlatformPathSeparator() == '\\', "the separator is a backslash");
}

void TestCurrentDirectory() {
    char folder[4096];
    Check(PlatformGetCurrentDirectory(folder, sizeof folder) && std::strlen(folder) > 2,
          "the current directory is read");
    size_t length = std::strlen(folder);
    std::vector<char> exact(length + 1);
    Check(PlatformGetCurrentDirectory(exact.data(), exact.size()), "a buffer of its size holds it");
    std::vector<char> small(length);
    Check(!PlatformGetCurrentDirectory(small.data(), small.size()), "a buffer one byte short is refused");
}

// The path as the program resolves it: the current directory, '\', the name.
std::string Resolved(const std::string& name) {
    char folder[4096];
    PlatformGetCurrentDirectory(folder, sizeof folder);
    return std::string(folder) + "\\" + name;
}

void TestPictures(const std::string& fixtures) {
    SetCurrentDirectoryA(fixtures.c_str());
    PictureHandle picture = PlatformLoadPicture(Resolved("top-red.jpg").c_str());
    Check(picture != nullptr, "a JPEG loads");
    if (picture) {
        int width = 0;
        int height = 0;
        PlatformPictureSize(picture, &width, &height);
        Check(width == 64 && height == 32, "the picture measures 64x32 device pixels, not " +
                                               std::to_string(width) + "x" + std::to_string(height));
        unsigned char* pixels = nullptr;
        BitmapHandle bitmap = PlatformCreateBitmap(width, height, &pixels);
        Check(bitmap && pixels, "the bitmap is made");
        if (bitmap && pixels) {
            PlatformRenderPicture(picture, bitmap);
            // Bottom-up rows of blue, green, red bytes: the first row in
            // memory is the picture's bottom row, which is blue.
            const unsigned char* bottom = pixels + 4 * (2 * width + 32);
            const unsigned char* top = pixels + 4 * ((height - 3) * width + 32);
            Check(bottom[0] > 200 && bottom[2] < 60, "the first row in memory is the bottom (blue)");
            Check(top[2] > 200 && top[0] < 60, "the last row in memory is the top (red)");
            PlatformDeleteBitmap(bitmap);
        }
        PlatformReleasePicture(picture);
    }
    Check(PlatformLoadPicture(Resolved("not-a-picture.jpg").c_str()) == nullptr, "a text file is no picture");
    Check(PlatformLoadPicture(Resolved("missing.jpg").c_str()) == nullptr, "a missing file is no picture");
    Check(PlatformLoadPicture(Resolved("huge.jpg").c_str()) == nullptr,
          "a JPEG whose header claims 65500x65500 pixels is refused");
    // The same picture a second time: nothing of the first load is in the way.
    picture = PlatformLoadPicture(Resolved("top-red.jpg").c_str());
    Check(picture != nullptr, "a picture loads again after a release");
    PlatformReleasePicture(picture);
}

GLYPHMETRICS MetricsOf(HDC dc, UINT character, bool wide) {
    GLYPHMETRICS metrics{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    if (wide)
        GetGlyphOutlineW(dc, character, GGO_METRICS, &metrics, 0, nullptr, &identity);
    else
        GetGlyphOutlineA(dc, character, GGO_METRICS, &metrics, 0, nullptr, &identity);
    return metrics;
}

bool SameInk(const GLYPHMETRICS& a, const GLYPHMETRICS& b) {
    return a.gmBlackBoxX == b.gmBlackBoxX && a.gmBlackBoxY == b.gmBlackBoxY &&
           a.gmptGlyphOrigin.x == b.gmptGlyphOrigin.x && a.gmptGlyphOrigin.y == b.gmptGlyphOrigin.y;
}

// The verse's bytes are Windows-1251: byte 0xC0 must draw the Cyrillic А
// (U+0410), not the Latin-1 À (U+00C0), whatever the system's language.
void TestVerseFont() {
    HDC dc = CreateCompatibleDC(nullptr);
    FontHandle font = PlatformCreateFont("Arial");
    Check(font != nullptr, "the verse font is made");
    FontHandle previous = PlatformSelectFont(reinterpret_cast<DcHandle>(dc), font);
    Check(GetTextCharset(dc) == RUSSIAN_CHARSET, "the verse font has the Cyrillic code page");
    GLYPHMETRICS byteC0 = MetricsOf(dc, 0xC0, false);
    Check(SameInk(byteC0, MetricsOf(dc, 0x0410, true)), "byte 0xC0 is the Cyrillic A");
    Check(!SameInk(byteC0, MetricsOf(dc, 0x00C0, true)), "byte 0xC0 is not the Latin A with grave");
    PlatformSelectFont(reinterpret_cast<DcHandle>(dc), previous);
    PlatformDeleteFont(font);
    DeleteDC(dc);
}

volatile LONG fillCalls = 0;
volatile LONG wrongSizes = 0;

void CountingFill(int16_t* frames, int frameCount, void*) {
    if (frameCount <= 0) InterlockedIncrement(&wrongSizes);
    for (int i = 0; i < 2 * frameCount; ++i) frames[i] = static_cast<int16_t>(i);
    InterlockedIncrement(&fillCalls);
}

LONG Calls() { return InterlockedCompareExchange(&fillCalls, 0, 0); }

// Waits up to a second for the fill function to have run more than after times.
bool FillRunsPast(LONG after) {
    for (int i = 0; i < 100; ++i) {
        if (Calls() > after) return true;
        Sleep(10);
    }
    return false;
}

void TestSoundDevice(bool withDevice) {
    if (!withDevice) {
        Check(!OpenSoundDevice(44100, CountingFill, nullptr), "no device: opening fails");
        LockSoundDevice();
        UnlockSoundDevice();
        CloseSoundDevice();
        CloseSoundDevice();
        Check(Calls() == 0, "no device: nothing is filled");
        return;
    }
    for (int rate : {44100, 22050}) {
        std::string at = " at " + std::to_string(rate) + " Hz";
        Check(OpenSoundDevice(rate, CountingFill, nullptr), "the device opens" + at);
        Check(!OpenSoundDevice(rate, CountingFill, nullptr), "an open device does not open twice");
        Check(FillRunsPast(Calls() + 3), "the device keeps pulling frames" + at);

        LockSoundDevice();
        LONG locked = Calls();
        Sleep(300);
        Check(Calls() == locked, "no fill runs while the device is locked" + at);
        UnlockSoundDevice();
        Check(FillRunsPast(locked), "filling goes on after the lock" + at);

        CloseSoundDevice();
        LONG closed = Calls();
        Sleep(300);
        Check(Calls() == closed, "no fill runs after the close" + at);
        CloseSoundDevice();
    }
    Check(wrongSizes == 0, "every fill asks for frames");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: backend_tests FIXTURES with-device|no-device\n");
        return 100;
    }
    std::string fixtures = argv[1];
    bool withDevice = std::strcmp(argv[2], "with-device") == 0;
    StartWin32Backend();
    TestDataFiles(fixtures);
    TestCurrentDirectory();
    TestPictures(fixtures);
    TestVerseFont();
    TestSoundDevice(withDevice);
    StopWin32Backend();
    StopWin32Backend();
    std::printf("%d failed\n", failures);
    return failures;
}
