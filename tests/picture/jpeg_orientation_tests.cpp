// The orientation tag set to "as stored" before the browser decodes a
// picture: EXIF blocks of both byte orders, the thumbnail's directory, and
// damaged blocks, which are left as they are without reading past their end.
#include "platform/shared/jpeg_orientation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Big16(unsigned v) { return {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)}; }
Bytes Big32(unsigned v) { return Big16(v >> 16) + Big16(v & 0xFFFF); }
Bytes Little16(unsigned v) { return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}; }
Bytes Little32(unsigned v) { return Little16(v & 0xFFFF) + Little16(v >> 16); }

Bytes Segment(unsigned char kind, const Bytes& payload) {
    return Bytes{0xFF, kind} + Big16(static_cast<unsigned>(payload.size() + 2)) + payload;
}

// One directory entry: tag, type, count and a short value.
Bytes Entry(bool big, unsigned tag, unsigned type, unsigned count, unsigned value) {
    if (big) return Big16(tag) + Big16(type) + Big32(count) + Big16(value) + Big16(0);
    return Little16(tag) + Little16(type) + Little32(count) + Little16(value) + Little16(0);
}

// An EXIF block whose first directory holds an image width and the
// orientation, and, when thumbnail is set, a second directory with its own
// orientation.
Bytes Exif(bool big, unsigned orientation, bool thumbnail, unsigned thumbnailOrientation) {
    auto u16 = big ? Big16 : Little16;
    auto u32 = big ? Big32 : Little32;
    Bytes tiff =
        Bytes{static_cast<unsigned char>(big ? 'M' : 'I'), static_cast<unsigned char>(big ? 'M' : 'I')} +
        u16(42) + u32(8);
    size_t firstEnd = 8 + 2 + 2 * 12 + 4;
    tiff = tiff + u16(2) + Entry(big, 0x0100, 3, 1, 640) + Entry(big, 0x0112, 3, 1, orientation) +
           u32(thumbnail ? static_cast<unsigned>(firstEnd) : 0);
    if (thumbnail) tiff = tiff + u16(1) + Entry(big, 0x0112, 3, 1, thumbnailOrientation) + u32(0);
    return Segment(0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0} + tiff);
}

const Bytes startOfImage{0xFF, 0xD8};
const Bytes scan = Segment(0xDA, {1, 1, 0, 0, 63, 0}) + Bytes{0x12, 0x34, 0xFF, 0xD9};

struct OrientationCase {
    std::string name;
    Bytes bytes;
    int changed;
    Bytes expected;  // the bytes afterwards
};

std::ostream& operator<<(std::ostream& out, const OrientationCase& c) { return out << c.name; }

class JpegOrientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(JpegOrientation, TagSetToAsStored) {
    const OrientationCase& c = GetParam();
    Bytes bytes = c.bytes;
    EXPECT_EQ(IgnoreJpegOrientation(bytes.data(), bytes.size()), c.changed);
    EXPECT_EQ(bytes, c.expected);
}

Bytes Picture(const Bytes& exif) { return startOfImage + exif + scan; }

// A block whose directory claims more entries than it holds.
Bytes ShortDirectory() {
    Bytes exif = Exif(true, 6, false, 1);
    exif[4 + 6 + 8] = 0x40;  // the entry count's high byte
    return exif;
}

// An EXIF block cut off by the end of the file.
Bytes CutOff() {
    Bytes exif = Picture(Exif(false, 8, false, 1));
    exif.resize(2 + 4 + 6 + 8 + 2 + 12 + 6);
    return exif;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JpegOrientation,
    testing::Values(
        OrientationCase{"big_endian", Picture(Exif(true, 6, false, 1)), 1, Picture(Exif(true, 1, false, 1))},
        OrientationCase{"little_endian", Picture(Exif(false, 8, false, 1)), 1,
                        Picture(Exif(false, 1, false, 1))},
        OrientationCase{"with_thumbnail", Picture(Exif(true, 3, true, 6)), 2,
                        Picture(Exif(true, 1, true, 1))},
        OrientationCase{"already_as_stored", Picture(Exif(false, 1, false, 1)), 0,
                        Picture(Exif(false, 1, false, 1))},
        OrientationCase{"no_exif", Picture(Bytes{}), 0, Picture(Bytes{})},
        // After the scan the walk stops: those bytes are picture data.
        OrientationCase{"exif_after_scan", startOfImage + scan + Exif(true, 6, false, 1), 0,
                        startOfImage + scan + Exif(true, 6, false, 1)},
        OrientationCase{"directory_past_block", Picture(ShortDirectory()), 0, Picture(ShortDirectory())},
        OrientationCase{"cut_off", CutOff(), 0, CutOff()},
        OrientationCase{"not_a_jpeg", Bytes{'G', 'I', 'F', '8', '9', 'a'}, 0,
                        Bytes{'G', 'I', 'F', '8', '9', 'a'}}),
    [](const testing::TestParamInfo<OrientationCase>& info) { return info.param.name; });

}  // namespace
