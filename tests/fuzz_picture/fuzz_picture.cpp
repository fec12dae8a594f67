// Fuzz target: the picture load path as the texture loader walks it. Each
// input becomes a file on disk, then PlatformLoadPicture, the picture's size,
// a bitmap of that size and the picture drawn into it; the result is either a
// clean failure or a fully drawn bitmap. The same file is loaded twice, so
// the second load comes from the kept picture and must draw the same pixels;
// a small bitmap of another size exercises the scaled drawing as well. The
// orientation tag is set to "as stored" on a copy, as the page does before
// the browser decodes: it changes at most two bytes a tag and nothing the
// second time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/jpeg_orientation.h"
#include "platform/shared/picture_bitmap.h"

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string name = std::string(folder && *folder ? folder : "/tmp") + "/fuzz_picture." +
                           std::to_string(getpid()) + ".jpg";
        return name;
    }();
    return path;
}

void RemoveInput() { unlink(InputPath().c_str()); }

// Writes the input, stamped with a time no earlier input had, so that a kept
// picture never stands in for a different input of the same size.
bool WriteInput(const uint8_t* data, size_t size) {
    static long long inputNumber = 0;
    int fd = open(InputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = write(fd, data + done, size - done);
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    ++inputNumber;
    timespec times[2] = {{static_cast<time_t>(inputNumber), 0}, {static_cast<time_t>(inputNumber), 0}};
    bool ok = done == size && futimens(fd, times) == 0;
    close(fd);
    return ok;
}

// Loads and draws at the picture's own size, as the texture loader does;
// the bitmap's pixels (with the bytes GLU may read past them), or empty.
std::vector<unsigned char> LoadAndDraw(int* width, int* height) {
    PictureHandle picture = PlatformLoadPicture(InputPath().c_str());
    if (!picture) return {};
    PlatformPictureSize(picture, width, height);
    unsigned char* pixels = nullptr;
    BitmapHandle bitmap = CreatePixelBitmap(*width, *height, &pixels);
    if (!bitmap) {
        PlatformReleasePicture(picture);
        return {};
    }
    PlatformRenderPicture(picture, bitmap);
    size_t bytes = static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4;
    std::vector<unsigned char> copy(pixels, pixels + bytes + 2);
    for (size_t i = 3; i < bytes; i += 4) {
        if (copy[i] != 0xFF) __builtin_trap();  // every pixel drawn
    }

    unsigned char* small = nullptr;
    BitmapHandle scaled = CreatePixelBitmap(7, 5, &small);
    if (scaled) {
        PlatformRenderPicture(picture, scaled);
        for (size_t i = 3; i < 7 * 5 * 4; i += 4) {
            if (small[i] != 0xFF) __builtin_trap();
        }
        DeletePixelBitmap(scaled);
    }
    DeletePixelBitmap(bitmap);
    PlatformReleasePicture(picture);
    return copy;
}

void CheckOrientationIgnored(const uint8_t* data, size_t size) {
    std::vector<unsigned char> copy(data, data + size);
    int changed = IgnoreJpegOrientation(copy.data(), copy.size());
    size_t differing = 0;
    for (size_t i = 0; i < size; ++i) differing += copy[i] != data[i];
    if (changed < 0 || differing > 2 * static_cast<size_t>(changed)) __builtin_trap();
    if (IgnoreJpegOrientation(copy.data(), copy.size()) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = std::atexit(RemoveInput) == 0;
    (void)registered;
    CheckOrientationIgnored(data, size);
    if (!WriteInput(data, size)) return 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> first = LoadAndDraw(&width, &height);
    if (first.empty()) return 0;
    if (width <= 0 || height <= 0) __builtin_trap();
    int keptWidth = 0;
    int keptHeight = 0;
    std::vector<unsigned char> kept = LoadAndDraw(&keptWidth, &keptHeight);
    if (keptWidth != width || keptHeight != height || kept != first) __builtin_trap();
    return 0;
}
