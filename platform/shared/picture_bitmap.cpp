// Plain 32-bit pixel bitmaps (see picture_bitmap.h).
#include "platform/shared/picture_bitmap.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "platform/shared/picture_limits.h"

namespace {

// Bytes after a bitmap's last pixel. GLU's rescaling of a picture whose sides
// are not powers of two reads a little past the end of what it is given.
const size_t bitmapPadding = 16;

}  // namespace

BitmapHandle CreatePixelBitmap(int width, int height, unsigned char** pixels) {
    if (pixels) *pixels = nullptr;
    if (!PicturePixelSizeAcceptable(width, height)) return nullptr;
    PlatformBitmap* bitmap = new (std::nothrow) PlatformBitmap;
    if (!bitmap) return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    size_t bytes = static_cast<size_t>(width) * height * 4;
    // The pixels are left as they are (drawing a picture writes every one);
    // the padding is cleared, so that what GLU reads there is defined.
    bitmap->pixels = new (std::nothrow) unsigned char[bytes + bitmapPadding];
    if (!bitmap->pixels) {
        delete bitmap;
        return nullptr;
    }
    std::memset(bitmap->pixels + bytes, 0, bitmapPadding);
    if (pixels) *pixels = bitmap->pixels;
    return bitmap;
}

void DeletePixelBitmap(BitmapHandle bitmap) {
    if (!bitmap) return;
    delete[] bitmap->pixels;
    delete bitmap;
}
