// The JPEG orientation tag set to "as stored": a walk over the markers up to
// the first scan, and in each EXIF block (APP1, "Exif\0\0", then a TIFF
// structure of either byte order) over its image directories.
#include "platform/shared/jpeg_orientation.h"

#include <cstdint>

namespace {

constexpr unsigned char markerApp1 = 0xE1;
constexpr unsigned char markerStartOfScan = 0xDA;
constexpr uint16_t orientationTag = 0x0112;
constexpr uint16_t typeShort = 3;
constexpr size_t exifSignatureBytes = 6;  // "Exif\0\0"
constexpr size_t directoryEntryBytes = 12;
// The first image and its thumbnail; a longer chain is not a camera's.
constexpr int maxDirectories = 2;

// A TIFF structure in memory, with its byte order.
struct Tiff {
    unsigned char* bytes;
    size_t size;
    bool bigEndian;
};

uint16_t Read16(const Tiff& tiff, size_t at) {
    const unsigned char* p = tiff.bytes + at;
    return tiff.bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t Read32(const Tiff& tiff, size_t at) {
    uint32_t high = Read16(tiff, tiff.bigEndian ? at : at + 2);
    uint32_t low = Read16(tiff, tiff.bigEndian ? at + 2 : at);
    return high << 16 | low;
}

void Write16(const Tiff& tiff, size_t at, uint16_t value) {
    unsigned char* p = tiff.bytes + at;
    p[tiff.bigEndian ? 0 : 1] = static_cast<unsigned char>(value >> 8);
    p[tiff.bigEndian ? 1 : 0] = static_cast<unsigned char>(value & 0xFF);
}

int IgnoreInTiff(const Tiff& tiff) {
    if (tiff.size < 8 || Read16(tiff, 2) != 42) return 0;
    int changed = 0;
    uint32_t directory = Read32(tiff, 4);
    for (int d = 0; d < maxDirectories && directory != 0; ++d) {
        if (directory > tiff.size - 2) break;
        uint16_t entries = Read16(tiff, directory);
        size_t first = static_cast<size_t>(directory) + 2;
        if (entries > (tiff.size - first) / directoryEntryBytes) break;
        for (uint16_t i = 0; i < entries; ++i) {
            size_t entry = first + i * directoryEntryBytes;
            // A short value of count 1 sits in the entry's first two value bytes.
            if (Read16(tiff, entry) == orientationTag && Read16(tiff, entry + 2) == typeShort &&
                Read32(tiff, entry + 4) == 1 && Read16(tiff, entry + 8) != 1) {
                Write16(tiff, entry + 8, 1);
                ++changed;
            }
        }
        size_t next = first + entries * directoryEntryBytes;
        if (next > tiff.size - 4) break;
        directory = Read32(tiff, next);
    }
    return changed;
}

}  // namespace

int IgnoreJpegOrientation(unsigned char* bytes, size_t size) {
    if (!bytes || size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return 0;
    int changed = 0;
    size_t at = 2;
    while (at + 4 <= size && bytes[at] == 0xFF) {
        unsigned char marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == markerStartOfScan || marker == 0xD9) break;
        size_t length = static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || length > size - at - 2) break;
        unsigned char* payload = bytes + at + 4;
        size_t payloadBytes = length - 2;
        static const unsigned char signature[exifSignatureBytes] = {'E', 'x', 'i', 'f', 0, 0};
        bool exif = marker == markerApp1 && payloadBytes > exifSignatureBytes;
        for (size_t i = 0; exif && i < exifSignatureBytes; ++i) exif = payload[i] == signature[i];
        if (exif) {
            unsigned char* tiff = payload + exifSignatureBytes;
            size_t tiffBytes = payloadBytes - exifSignatureBytes;
            bool big = tiffBytes >= 2 && tiff[0] == 'M' && tiff[1] == 'M';
            bool little = tiffBytes >= 2 && tiff[0] == 'I' && tiff[1] == 'I';
            if (big || little) changed += IgnoreInTiff(Tiff{tiff, tiffBytes, big});
        }
        at += 2 + length;
    }
    return changed;
}
