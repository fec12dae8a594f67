// The picture limits every loader checks before decoding: the JPEG frame
// header walk over a table of marker sequences, and the pixel and file-size
// caps applied to what it reads.
#include "platform/shared/picture_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the left operand by value, so the appended bytes go into a copy and shared pieces such as
// normal stay unchanged. The table can then spell a file as a sum of segments in file order.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes startOfImage{0xFF, 0xD8};

// A marker segment: 0xFF, its kind, the length (which counts itself) and the payload.
Bytes Segment(unsigned char kind, const Bytes& payload) {
    // The two added bytes are the length field itself: a 14-byte payload gives 16, stored high
    // byte first as 0x00 0x10. A payload over 65533 bytes would not fit the field.
    size_t length = payload.size() + 2;
    return Bytes{0xFF, kind, static_cast<unsigned char>(length >> 8),
                 static_cast<unsigned char>(length & 0xFF)} +
           payload;
}

// A frame header of three 8-bit components.
Bytes Frame(unsigned char kind, unsigned width, unsigned height) {
    // The height goes before the width, the reverse of the parameter order. A 4096 x 4097 frame
    // stores 0x10 0x01, then 0x10 0x00; sides above 65535 would lose their upper bits.
    Bytes payload{8,
                  static_cast<unsigned char>(height >> 8),
                  static_cast<unsigned char>(height),
                  static_cast<unsigned char>(width >> 8),
                  static_cast<unsigned char>(width),
                  3};
    // Three bytes per component bring the payload to 15 and the segment length to 17, the 0x11
    // that the frame_cut_short row writes by hand.
    for (unsigned char id = 1; id <= 3; ++id) payload = payload + Bytes{id, 0x11, 0};
    return Segment(kind, payload);
}

const Bytes jfif = Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
const Bytes quantisation = Segment(0xDB, Bytes(65, 1));
const Bytes huffman = Segment(0xC4, Bytes(29, 0));
// A scan header for one component, with no compressed data after it: these files are for walking
// headers, not for decoding.
const Bytes scan = Segment(0xDA, {1, 1, 0, 0, 63, 0});

struct HeaderCase {
    std::string name;
    Bytes bytes;
    bool read;  // a frame size is found
    // Width and height are compared only when read is true; rows that expect failure fill them
    // with 0.
    int width;
    int height;
    // Kept apart from read because a size can be found and still be refused, as in
    // one_row_too_many.
    bool withinLimits;
};

// Lets a failing case print its name instead of a dump of its fields.
std::ostream& operator<<(std::ostream& out, const HeaderCase& c) { return out << c.name; }

class JpegHeaders : public testing::TestWithParam<HeaderCase> {};

TEST_P(JpegHeaders, FrameSizeAndLimits) {
    const HeaderCase& c = GetParam();
    // No row expects -1, so a call that reports success without storing a size fails the
    // comparisons below.
    int width = -1;
    int height = -1;
    // The empty row passes size 0 with a data pointer that may be null, so the reader must not
    // touch the data before checking the size.
    EXPECT_EQ(ReadJpegFrameSize(c.bytes.data(), c.bytes.size(), &width, &height), c.read);
    if (c.read) {
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    EXPECT_EQ(JpegWithinPictureLimits(c.bytes.data(), c.bytes.size()), c.withinLimits);
}

// Must stay below the segments it joins, since globals in one file are initialised from top to
// bottom. The file size test reuses it as a header known to be acceptable.
const Bytes normal = startOfImage + jfif + quantisation + Frame(0xC0, 64, 32) + huffman + scan;

// The size rows pin a limit on the pixel count rather than on a side: 4096 x 4096 is 16777216
// pixels and passes, one more row makes 16781312 and fails, yet 65535 x 1 passes. Row names become
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, JpegHeaders,
    testing::Values(
        HeaderCase{"normal", normal, true, 64, 32, true},
        // Tables before a progressive frame: DHT shares the SOF range.
        HeaderCase{"progressive_after_tables",
                   startOfImage + quantisation + huffman + Frame(0xC2, 800, 600) + scan, true, 800, 600,
                   true},
        HeaderCase{"arithmetic_lossless", startOfImage + Segment(0xCC, {0, 1}) + Frame(0xCB, 9, 7), true, 9,
                   7, true},
        HeaderCase{"largest_accepted", startOfImage + Frame(0xC0, 4096, 4096), true, 4096, 4096, true},
        HeaderCase{"one_row_too_many", startOfImage + Frame(0xC0, 4096, 4097), true, 4096, 4097, false},
        HeaderCase{"huge", startOfImage + jfif + Frame(0xC0, 65500, 65500) + scan, true, 65500, 65500, false},
        HeaderCase{"wide_and_flat", startOfImage + Frame(0xC1, 65535, 1), true, 65535, 1, true},
        HeaderCase{"zero_height", startOfImage + Frame(0xC0, 64, 0), false, 0, 0, false},
        HeaderCase{"zero_width", startOfImage + Frame(0xC0, 0, 64), false, 0, 0, false},
        HeaderCase{"fill_bytes_and_restart_markers",
                   startOfImage + Bytes{0xFF, 0xFF, 0xFF, 0xD0, 0xFF, 0x01, 0xFF} + jfif + Bytes{0xFF, 0xFF} +
                       Frame(0xC0, 10, 20),
                   true, 10, 20, true},
        HeaderCase{"frame_cut_short", startOfImage + jfif + Bytes{0xFF, 0xC0, 0x00, 0x11, 8, 0}, false, 0, 0,
                   false},
        HeaderCase{"frame_length_too_small", startOfImage + Segment(0xC0, {8, 0, 1, 0, 1}), false, 0, 0,
                   false},
        HeaderCase{"segment_longer_than_file", startOfImage + Bytes{0xFF, 0xE1, 0xFF, 0xFF, 1, 2}, false, 0,
                   0, false},
        HeaderCase{"length_cut_off", startOfImage + Bytes{0xFF, 0xE1, 0x00}, false, 0, 0, false},
        HeaderCase{"length_below_two", startOfImage + Bytes{0xFF, 0xE1, 0x00, 0x01} + Frame(0xC0, 8, 8),
                   false, 0, 0, false},
        HeaderCase{"scan_before_frame", startOfImage + quantisation + scan + Frame(0xC0, 8, 8), false, 0, 0,
                   false},
        HeaderCase{"end_before_frame", startOfImage + Bytes{0xFF, 0xD9}, false, 0, 0, false},
        HeaderCase{"only_start_of_image", startOfImage, false, 0, 0, false},
        HeaderCase{"only_fill_bytes", startOfImage + Bytes{0xFF, 0xFF}, false, 0, 0, false},
        HeaderCase{"garbage_between_segments", startOfImage + jfif + Bytes{0x00} + Frame(0xC0, 8, 8), false,
                   0, 0, false},
        HeaderCase{"second_start_of_image", startOfImage + startOfImage + Frame(0xC0, 8, 8), false, 0, 0,
                   false},
        HeaderCase{"empty", Bytes{}, false, 0, 0, false},
        HeaderCase{"png", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, false, 0, 0, false},
        HeaderCase{"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, false, 0, 0, false}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST(PictureLimits, FileOverTheSizeCapIsRefusedWhateverItsHeader) {
    Bytes file(maxPictureFileBytes + 1, 0);
    std::copy(normal.begin(), normal.end(), file.begin());
    EXPECT_FALSE(JpegWithinPictureLimits(file.data(), file.size()));
    // The same buffer passed as one byte shorter is accepted, so neither the zero padding nor the
    // header caused the refusal above; the cap itself is still allowed.
    EXPECT_TRUE(JpegWithinPictureLimits(file.data(), maxPictureFileBytes));
}

TEST(PictureLimits, PixelSizes) {
    EXPECT_TRUE(PicturePixelSizeAcceptable(1, 1));
    EXPECT_TRUE(PicturePixelSizeAcceptable(4096, 4096));
    EXPECT_FALSE(PicturePixelSizeAcceptable(4096, 4097));
    // A zero side gives a product of 0, which an upper bound alone would let through.
    EXPECT_FALSE(PicturePixelSizeAcceptable(0, 10));
    EXPECT_FALSE(PicturePixelSizeAcceptable(10, -1));
    // The product is 2 to the power 60, which would wrap to 0 in 32 bits, so the check has to hold
    // for sides whose product overflows an int.
    EXPECT_FALSE(PicturePixelSizeAcceptable(1 << 30, 1 << 30));
}

}  // namespace
