// The picture limits and the JPEG frame-header reader; see picture_limits.h.
#include "platform/shared/picture_limits.h"

namespace {

unsigned ReadBigEndian16(const unsigned char* at) { return static_cast<unsigned>(at[0]) << 8 | at[1]; }

// Start-of-frame markers: C0 to CF, less DHT (C4), JPG (C8) and DAC (CC),
// which share the range but carry tables or nothing of the frame.
bool IsFrameMarker(unsigned char kind) {
    return kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool IsStandaloneMarker(unsigned char kind) { return kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7); }

}  // namespace

bool PicturePixelSizeAcceptable(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    return static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4 <=
           maxPicturePixelBytes;
}

bool ReadJpegFrameSize(const unsigned char* bytes, size_t size, int* width, int* height) {
    if (!bytes || size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    size_t at = 2;
    for (;;) {
        // A marker: 0xFF, any number of 0xFF fill bytes, then its kind.
        if (at >= size || bytes[at] != 0xFF) return false;
        while (at < size && bytes[at] == 0xFF) ++at;
        if (at >= size) return false;
        unsigned char kind = bytes[at++];
        if (IsStandaloneMarker(kind)) continue;
        // A stuffed zero, a second start of image, a scan or the end before
        // any frame header: no size to read.
        if (kind == 0x00 || kind == 0xD8 || kind == 0xDA || kind == 0xD9) return false;
        if (size - at < 2) return false;
        size_t length = ReadBigEndian16(bytes + at);
        if (length < 2 || size - at < length) return false;
        if (IsFrameMarker(kind)) {
            // Length, sample precision, lines, samples per line, components.
            if (length < 8) return false;
            *height = static_cast<int>(ReadBigEndian16(bytes + at + 3));
            *width = static_cast<int>(ReadBigEndian16(bytes + at + 5));
            return *width > 0 && *height > 0;
        }
        at += length;
    }
}

bool JpegWithinPictureLimits(const unsigned char* bytes, size_t size) {
    int width = 0;
    int height = 0;
    return size <= maxPictureFileBytes && ReadJpegFrameSize(bytes, size, &width, &height) &&
           PicturePixelSizeAcceptable(width, height);
}
