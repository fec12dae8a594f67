// Picture decoding in the browser: the file's bytes come through
// ReadRegularFile and must pass the picture limits before the browser's own
// decoder sees them; the decoded pixels are turned into the bottom-up
// B, G, R, X layout and drawn into plain 32-bit bitmaps.
#include <cstring>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/data_files.h"
#include "platform/shared/jpeg_orientation.h"
#include "platform/shared/picture_bitmap.h"
#include "platform/shared/picture_limits.h"
#include "platform/web/web_bridge.h"
#include "platform/web/web_picture_pixels.h"

struct PlatformPicture {
    int width;
    int height;
    std::vector<unsigned char> pixels;  // bottom-up rows of B, G, R, 0xFF
};

namespace {

// Whether the file holds its end-of-image marker after its first scan: a file
// cut short (a download that stopped) lacks it. The Linux program refuses
// such a file, as does Chromium's decoder, but Firefox's shows the part it
// has. Scan data never holds 0xFF 0xD9 (a 0xFF there is followed by 0x00 or
// a restart marker), so the first one after the scan's header is the end.
bool JpegHasEnd(const unsigned char* bytes, size_t size) {
    size_t at = 2;  // past the start-of-image marker, which the limits checked
    while (at + 1 < size) {
        if (bytes[at] != 0xFF) return false;
        unsigned char marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (at + 3 >= size) return false;
        size_t length = (static_cast<size_t>(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length < 2) return false;
        if (marker == 0xDA) {
            for (size_t i = at + 2 + length; i + 1 < size; ++i)
                if (bytes[i] == 0xFF && bytes[i + 1] == 0xD9) return true;
            return false;
        }
        at += 2 + length;
    }
    return false;
}

}  // namespace

PictureHandle PlatformLoadPicture(const char* path) {
    if (!path) return nullptr;
    std::vector<unsigned char> jpeg;
    // The limits are checked on the header before any decoder sees the file.
    if (!ReadRegularFile(path, maxPictureFileBytes, &jpeg) ||
        !JpegWithinPictureLimits(jpeg.data(), jpeg.size()) || !JpegHasEnd(jpeg.data(), jpeg.size()))
        return nullptr;
    // The browser would turn the picture by its orientation tag, which the
    // desktop decoders ignore.
    IgnoreJpegOrientation(jpeg.data(), jpeg.size());
    int width = 0;
    int height = 0;
    if (!WebDecodePicture(jpeg.data(), static_cast<int>(jpeg.size()), &width, &height)) return nullptr;
    if (!PicturePixelSizeAcceptable(width, height)) return nullptr;
    jpeg.clear();
    jpeg.shrink_to_fit();
    size_t bytes = static_cast<size_t>(width) * height * 4;
    std::vector<unsigned char> rgba(bytes);
    WebTakeDecodedPixels(rgba.data());
    PlatformPicture* picture = new (std::nothrow) PlatformPicture;
    if (!picture) return nullptr;
    picture->width = width;
    picture->height = height;
    picture->pixels.resize(bytes);
    RgbaTopDownToBgrxBottomUp(rgba.data(), width, height, picture->pixels.data());
    return picture;
}

void PlatformPictureSize(PictureHandle picture, int* width, int* height) {
    if (width) *width = picture ? picture->width : 0;
    if (height) *height = picture ? picture->height : 0;
}

BitmapHandle PlatformCreateBitmap(int width, int height, unsigned char** pixels) {
    return CreatePixelBitmap(width, height, pixels);
}

void PlatformRenderPicture(PictureHandle picture, BitmapHandle bitmap) {
    if (!picture || !bitmap) return;
    if (picture->width == bitmap->width && picture->height == bitmap->height) {
        std::memcpy(bitmap->pixels, picture->pixels.data(), picture->pixels.size());
        return;
    }
    ScaleBgrxNearest(picture->pixels.data(), picture->width, picture->height, bitmap->pixels, bitmap->width,
                     bitmap->height);
}

void PlatformDeleteBitmap(BitmapHandle bitmap) { DeletePixelBitmap(bitmap); }

void PlatformReleasePicture(PictureHandle picture) { delete picture; }
