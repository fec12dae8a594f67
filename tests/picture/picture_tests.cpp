// Tests of the JPEG picture service (load, size, draw into a bottom-up BGRX
// bitmap, release) and of the two pictures the scene ships with. Fixture
// JPEGs are encoded here with TurboJPEG into a temporary folder.
#include "platform/platform.h"
#include "platform/shared/picture_bitmap.h"
#include "tests/picture/allocation_watch.h"

#include <gtest/gtest.h>

#include <cstdio>  // before jpeglib.h, which uses FILE

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

struct RgbImage {
    int width;
    int height;
    std::vector<unsigned char> rgb;  // top-down
};

std::string TempFolder() {
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "picture_tests.XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) std::abort();
        folder = buffer.data();
    }
    return folder;
}

class TempFolderCleanup : public ::testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(TempFolder()); }
};
const auto* cleanupRegistration = ::testing::AddGlobalTestEnvironment(new TempFolderCleanup);

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    }
    std::fclose(file);
}

std::vector<unsigned char> EncodeJpeg(const RgbImage& image, int subsampling, int quality, int flags) {
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int result = tjCompress2(encoder, image.rgb.data(), image.width, image.width * 3, image.height, TJPF_RGB,
                             &jpeg, &size, subsampling, quality, flags | TJFLAG_ACCURATEDCT);
    std::vector<unsigned char> bytes;
    if (result == 0) bytes.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

// Sixteen by sixteen, one solid colour per 8 x 8 quadrant, so each JPEG block
// is flat and decodes almost exactly.
const Rgb topLeft{230, 20, 20};
const Rgb topRight{20, 220, 30};
const Rgb bottomLeft{25, 30, 225};
const Rgb bottomRight{240, 230, 20};

RgbImage QuadrantImage() {
    RgbImage image{16, 16, std::vector<unsigned char>(16 * 16 * 3)};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            Rgb colour = y < 8 ? (x < 8 ? topLeft : topRight) : (x < 8 ? bottomLeft : bottomRight);
            unsigned char* pixel = &image.rgb[(y * 16 + x) * 3];
            pixel[0] = static_cast<unsigned char>(colour.r);
            pixel[1] = static_cast<unsigned char>(colour.g);
            pixel[2] = static_cast<unsigned char>(colour.b);
        }
    }
    return image;
}

// Smooth ramps (red across, green down) that survive JPEG within a few levels.
RgbImage RampImage(int width, int height) {
    RgbImage image{width, height, std::vector<unsigned char>(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = &image.rgb[(static_cast<size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<unsigned char>(x * 255 / std::max(1, width - 1));
            pixel[1] = static_cast<unsigned char>(y * 255 / std::max(1, height - 1));
            pixel[2] = 100;
        }
    }
    return image;
}

std::string WriteJpeg(const std::string& name, const RgbImage& image, int subsampling = TJSAMP_444,
                      int quality = 100, int flags = 0) {
    std::string path = TempFolder() + "/" + name;
    std::vector<unsigned char> bytes = EncodeJpeg(image, subsampling, quality, flags);
    EXPECT_FALSE(bytes.empty());
    WriteFile(path, bytes);
    return path;
}

std::string PathIn(const char* name) { return TempFolder() + "/" + name; }

std::string WriteBytes(const char* name, const std::vector<unsigned char>& bytes) {
    std::string path = PathIn(name);
    WriteFile(path, bytes);
    return path;
}

// Offset of the first marker of the given kind (0xC0 baseline frame, 0xC2
// progressive frame, 0xDA scan), or 0.
size_t FindMarker(const std::vector<unsigned char>& jpeg, unsigned char kind) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == kind) return i;
    }
    return 0;
}

// Draws the picture into a fresh bitmap of the given size; the bitmap memory
// comes back as a byte vector (bottom-up BGRX).
std::vector<unsigned char> Render(PictureHandle picture, int width, int height) {
    unsigned char* pixels = nullptr;
    BitmapHandle bitmap = CreatePixelBitmap(width, height, &pixels);
    EXPECT_NE(bitmap, nullptr);
    if (!bitmap) return {};
    std::memset(pixels, 0x5A, static_cast<size_t>(width) * height * 4);
    PlatformRenderPicture(picture, bitmap);
    std::vector<unsigned char> copy(pixels, pixels + static_cast<size_t>(width) * height * 4);
    DeletePixelBitmap(bitmap);
    return copy;
}

// Checks one bitmap pixel, addressed by its place in the picture (row 0 at
// the top), against an RGB colour.
::testing::AssertionResult PixelNear(const std::vector<unsigned char>& bitmap, int width, int height, int x,
                                     int topRow, Rgb expected, int tolerance) {
    const unsigned char* pixel = &bitmap[(static_cast<size_t>(height - 1 - topRow) * width + x) * 4];
    Rgb actual{pixel[2], pixel[1], pixel[0]};
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << topRow << ") from the top is RGB " << actual.r << "," << actual.g
           << "," << actual.b << ", expected " << expected.r << "," << expected.g << "," << expected.b;
}

// ---------------------------------------------------------------------------

TEST(PictureService, QuadrantsLandBottomUpInBlueGreenRedOrder) {
    PictureHandle picture = PlatformLoadPicture(WriteJpeg("quadrants.jpg", QuadrantImage()).c_str());
    ASSERT_NE(picture, nullptr);
    int width = 0;
    int height = 0;
    PlatformPictureSize(picture, &width, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);

    std::vector<unsigned char> bitmap = Render(picture, 16, 16);
    PlatformReleasePicture(picture);
    // The first four bytes in memory are the bottom-left pixel, blue first.
    EXPECT_NEAR(bitmap[0], bottomLeft.b, 3);
    EXPECT_NEAR(bitmap[1], bottomLeft.g, 3);
    EXPECT_NEAR(bitmap[2], bottomLeft.r, 3);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            Rgb expected = y < 8 ? (x < 8 ? topLeft : topRight) : (x < 8 ? bottomLeft : bottomRight);
            ASSERT_TRUE(PixelNear(bitmap, 16, 16, x, y, expected, 3));
        }
    }
}

struct KindCase {
    const char* name;
    int width, height;
    int subsampling;
    int flags;
    unsigned char frameMarker;
};

void PrintTo(const KindCase& kind, std::ostream* out) { *out << kind.name; }

class PictureKinds : public ::testing::TestWithParam<KindCase> {};

// Same-size drawing is an exact, flipped copy of what TurboJPEG decodes, and
// that decode is close to the source ramps: orientation, size and channel
// order hold for every kind of JPEG and for sides that are not powers of two.
TEST_P(PictureKinds, SameSizeDrawingIsExactFlippedDecode) {
    const KindCase& kind = GetParam();
    RgbImage source = RampImage(kind.width, kind.height);
    std::vector<unsigned char> jpeg = EncodeJpeg(source, kind.subsampling, 95, kind.flags);
    ASSERT_NE(FindMarker(jpeg, kind.frameMarker), 0u) << "fixture is not the intended kind";
    std::string path = WriteBytes((std::string(kind.name) + ".jpg").c_str(), jpeg);

    PictureHandle picture = PlatformLoadPicture(path.c_str());
    ASSERT_NE(picture, nullptr);
    int width = 0;
    int height = 0;
    PlatformPictureSize(picture, &width, &height);
    ASSERT_EQ(width, kind.width);
    ASSERT_EQ(height, kind.height);
    std::vector<unsigned char> bitmap = Render(picture, width, height);
    PlatformReleasePicture(picture);

    std::vector<unsigned char> reference(static_cast<size_t>(width) * height * 4);
    tjhandle decoder = tjInitDecompress();
    ASSERT_EQ(tjDecompress2(decoder, jpeg.data(), jpeg.size(), reference.data(), width, width * 4, height,
                            TJPF_BGRX, TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT),
              0);
    tjDestroy(decoder);

    bool grey = kind.subsampling == TJSAMP_GRAY;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t at = (static_cast<size_t>(y) * width + x) * 4;
            for (int channel = 0; channel < 3; ++channel)
                ASSERT_EQ(bitmap[at + channel], reference[at + channel]) << x << "," << y;
            if (grey) {
                ASSERT_EQ(bitmap[at], bitmap[at + 1]);
                ASSERT_EQ(bitmap[at], bitmap[at + 2]);
            }
        }
    }
    if (!grey) {
        // Spot checks against the source, picture rows counted from the top.
        const int probes[][2] = {
            {0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}, {width / 3, height / 2}};
        for (const auto& probe : probes) {
            const unsigned char* rgb = &source.rgb[(static_cast<size_t>(probe[1]) * width + probe[0]) * 3];
            EXPECT_TRUE(PixelNear(bitmap, width, height, probe[0], probe[1], Rgb{rgb[0], rgb[1], rgb[2]}, 8));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PictureKinds,
    ::testing::Values(KindCase{"baseline_420_300x200", 300, 200, TJSAMP_420, 0, 0xC0},
                      KindCase{"progressive_444_300x200", 300, 200, TJSAMP_444, TJFLAG_PROGRESSIVE, 0xC2},
                      KindCase{"greyscale_37x23", 37, 23, TJSAMP_GRAY, 0, 0xC0},
                      KindCase{"baseline_1x1", 1, 1, TJSAMP_444, 0, 0xC0}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Print software saves CMYK pictures, plain or as YCCK. They decode to RGB by
// the plain formula; with Adobe's marker the stored values are inverted (255
// means no ink), without it they are amounts of ink.

struct Cmyk {
    int c, m, y, k;
};

// Stored values per quadrant, chosen so that the two conventions differ.
const Cmyk cmykQuadrants[4] = {
    {30, 220, 200, 255}, {240, 40, 90, 230}, {128, 128, 20, 100}, {255, 255, 255, 10}};

Rgb CmykToRgb(Cmyk stored, bool inverted) {
    if (!inverted) stored = Cmyk{255 - stored.c, 255 - stored.m, 255 - stored.y, 255 - stored.k};
    return Rgb{stored.c * stored.k / 255, stored.m * stored.k / 255, stored.y * stored.k / 255};
}

// A 16 x 16 four-quadrant picture (top-left, top-right, bottom-left,
// bottom-right) written with libjpeg as a CMYK or a YCCK JPEG.
std::vector<unsigned char> EncodeCmykJpeg(J_COLOR_SPACE storedAs, bool adobeMarker) {
    std::vector<unsigned char> cmyk(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const Cmyk& colour = cmykQuadrants[(y < 8 ? 0 : 2) + (x < 8 ? 0 : 1)];
            unsigned char* pixel = &cmyk[(y * 16 + x) * 4];
            pixel[0] = static_cast<unsigned char>(colour.c);
            pixel[1] = static_cast<unsigned char>(colour.m);
            pixel[2] = static_cast<unsigned char>(colour.y);
            pixel[3] = static_cast<unsigned char>(colour.k);
        }
    }
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &memory, &size);
    encoder.image_width = 16;
    encoder.image_height = 16;
    encoder.input_components = 4;
    encoder.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&encoder);
    jpeg_set_colorspace(&encoder, storedAs);
    for (int i = 0; i < encoder.num_components; ++i)
        encoder.comp_info[i].h_samp_factor = encoder.comp_info[i].v_samp_factor = 1;
    jpeg_set_quality(&encoder, 100, TRUE);
    encoder.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_start_compress(&encoder, TRUE);
    while (encoder.next_scanline < encoder.image_height) {
        JSAMPROW row = &cmyk[encoder.next_scanline * 16 * 4];
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    std::vector<unsigned char> bytes(memory, memory + size);
    jpeg_destroy_compress(&encoder);
    std::free(memory);
    return bytes;
}

struct CmykCase {
    const char* name;
    J_COLOR_SPACE storedAs;
    bool adobeMarker;
};

void PrintTo(const CmykCase& kind, std::ostream* out) { *out << kind.name; }

class CmykPictures : public ::testing::TestWithParam<CmykCase> {};

TEST_P(CmykPictures, DecodeToRgb) {
    const CmykCase& kind = GetParam();
    std::vector<unsigned char> jpeg = EncodeCmykJpeg(kind.storedAs, kind.adobeMarker);
    std::string path = WriteBytes((std::string(kind.name) + ".jpg").c_str(), jpeg);
    PictureHandle picture = PlatformLoadPicture(path.c_str());
    ASSERT_NE(picture, nullptr);
    int width = 0;
    int height = 0;
    PlatformPictureSize(picture, &width, &height);
    ASSERT_EQ(width, 16);
    ASSERT_EQ(height, 16);
    std::vector<unsigned char> bitmap = Render(picture, 16, 16);
    PlatformReleasePicture(picture);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            Rgb expected = CmykToRgb(cmykQuadrants[(y < 8 ? 0 : 2) + (x < 8 ? 0 : 1)], kind.adobeMarker);
            ASSERT_TRUE(PixelNear(bitmap, 16, 16, x, y, expected, 4));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CmykPictures,
                         ::testing::Values(CmykCase{"cmyk_adobe", JCS_CMYK, true},
                                           CmykCase{"ycck_adobe", JCS_YCCK, true},
                                           CmykCase{"cmyk_without_adobe_marker", JCS_CMYK, false}),
                         [](const ::testing::TestParamInfo<CmykCase>& info) {
                             return std::string(info.param.name);
                         });

// Drawing into a bitmap of another size fills all of it with the picture
// scaled: away from the seams, each quadrant's colour covers its share.
TEST(PictureService, ScalesToFillBitmapsOfOtherSizes) {
    PictureHandle picture = PlatformLoadPicture(WriteJpeg("scale.jpg", QuadrantImage()).c_str());
    ASSERT_NE(picture, nullptr);
    const int sizes[][2] = {{32, 24}, {8, 6}, {100, 7}, {3, 40}};
    for (const auto& size : sizes) {
        int width = size[0];
        int height = size[1];
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        std::vector<unsigned char> bitmap = Render(picture, width, height);
        for (int y = 0; y < height; ++y) {
            double sourceY = (y + 0.5) * 16 / height - 0.5;
            if (sourceY > 6.5 && sourceY < 8.5) continue;  // blends across the seam
            for (int x = 0; x < width; ++x) {
                double sourceX = (x + 0.5) * 16 / width - 0.5;
                if (sourceX > 6.5 && sourceX < 8.5) continue;
                Rgb expected = sourceY < 8 ? (sourceX < 8 ? topLeft : topRight)
                                           : (sourceX < 8 ? bottomLeft : bottomRight);
                ASSERT_TRUE(PixelNear(bitmap, width, height, x, y, expected, 4));
            }
        }
    }
    PlatformReleasePicture(picture);
}

struct BadFileCase {
    const char* name;
    // Makes the file from a valid JPEG's bytes and returns the path to load.
    std::string (*make)(const std::vector<unsigned char>& validJpeg);
};

const BadFileCase badFiles[] = {
    {"Missing", [](const std::vector<unsigned char>&) { return PathIn("no_such_picture.jpg"); }},
    {"MissingFolder", [](const std::vector<unsigned char>&) { return PathIn("no_such_folder/picture.jpg"); }},
    {"WebAddress",
     [](const std::vector<unsigned char>&) { return std::string("http://example.com/data/snow.jpg"); }},
    {"Folder", [](const std::vector<unsigned char>&) { return TempFolder(); }},
    {"Empty", [](const std::vector<unsigned char>&) { return WriteBytes("empty.jpg", {}); }},
    {"OnlyStartAndEndMarkers",
     [](const std::vector<unsigned char>&) {
         return WriteBytes("markers.jpg", {0xFF, 0xD8, 0xFF, 0xD9});
     }},
    {"TruncatedInHeader",
     [](const std::vector<unsigned char>& jpeg) {
         return WriteBytes("header_cut.jpg", std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 40));
     }},
    {"TruncatedInScan",
     [](const std::vector<unsigned char>& jpeg) {
         return WriteBytes("scan_cut.jpg",
                           std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + jpeg.size() * 3 / 4));
     }},
    {"CorruptScanBytes",
     [](const std::vector<unsigned char>& jpeg) {
         std::vector<unsigned char> bytes = jpeg;
         size_t scan = FindMarker(bytes, 0xDA);
         for (size_t i = scan + 20; i < bytes.size() - 2; i += 2) {
             bytes[i] = 0xFF;
             bytes[i + 1] = 0xD0 + (i % 8);  // stray restart markers
         }
         return WriteBytes("corrupt_scan.jpg", bytes);
     }},
    {"UnsupportedPrecision",
     [](const std::vector<unsigned char>& jpeg) {
         std::vector<unsigned char> bytes = jpeg;
         bytes[FindMarker(bytes, 0xC0) + 4] = 12;
         return WriteBytes("precision.jpg", bytes);
     }},
    {"PngSignature",
     [](const std::vector<unsigned char>&) {
         return WriteBytes("picture.png",
                           {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,  0, 0, 13, 'I', 'H', 'D',
                            'R',  0,   0,   0,   16,   0,    0,    0,    16, 8, 2, 0,  0,   0});
     }},
    {"Text",
     [](const std::vector<unsigned char>&) {
         const char text[] = "this is not a picture\n";
         return WriteBytes("text.jpg", std::vector<unsigned char>(text, text + sizeof text - 1));
     }},
    // Special files: reading must neither block nor run on without end.
    {"Fifo",
     [](const std::vector<unsigned char>&) {
         std::string path = PathIn("fifo.jpg");
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
     }},
    {"LinkToFifo",
     [](const std::vector<unsigned char>&) {
         std::string path = PathIn("link_to_fifo.jpg");
         std::string fifo = PathIn("linked_fifo");
         EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         EXPECT_EQ(symlink(fifo.c_str(), path.c_str()), 0);
         return path;
     }},
    {"LinkToDevZero",
     [](const std::vector<unsigned char>&) {
         std::string path = PathIn("zero.jpg");
         EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0);
         return path;
     }},
    {"LinkLoop",
     [](const std::vector<unsigned char>&) {
         std::string path = PathIn("loop.jpg");
         EXPECT_EQ(symlink(path.c_str(), path.c_str()), 0);
         return path;
     }},
};

void PrintTo(const BadFileCase& file, std::ostream* out) { *out << file.name; }

class BadFiles : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFiles, LoadReturnsNull) {
    std::vector<unsigned char> validJpeg = EncodeJpeg(RampImage(64, 48), TJSAMP_420, 90, 0);
    ASSERT_FALSE(validJpeg.empty());
    std::string path = GetParam().make(validJpeg);
    PictureHandle picture = PlatformLoadPicture(path.c_str());
    EXPECT_EQ(picture, nullptr) << path;
    PlatformReleasePicture(picture);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFiles, ::testing::ValuesIn(badFiles),
                         [](const ::testing::TestParamInfo<BadFileCase>& info) {
                             return std::string(info.param.name);
                         });

// A header that claims a huge (or empty) picture is refused from the header
// alone: no allocation anywhere near the claimed pixel size is made.
TEST(PictureService, RefusesOversizedHeadersBeforeAllocating) {
    std::vector<unsigned char> jpeg = EncodeJpeg(RampImage(16, 16), TJSAMP_444, 90, 0);
    size_t frame = FindMarker(jpeg, 0xC0);
    ASSERT_NE(frame, 0u);
    const int claims[][2] = {{20000, 20000}, {8193, 2048}, {65535, 65535}, {0, 16}};
    for (const auto& claim : claims) {
        SCOPED_TRACE(::testing::Message() << claim[0] << "x" << claim[1]);
        std::vector<unsigned char> patched = jpeg;
        patched[frame + 5] = static_cast<unsigned char>(claim[1] >> 8);
        patched[frame + 6] = static_cast<unsigned char>(claim[1] & 0xFF);
        patched[frame + 7] = static_cast<unsigned char>(claim[0] >> 8);
        patched[frame + 8] = static_cast<unsigned char>(claim[0] & 0xFF);
        std::string path = WriteBytes("claims_too_much.jpg", patched);

        StartWatchingAllocations();
        PictureHandle picture = PlatformLoadPicture(path.c_str());
        size_t largest = StopWatchingAllocations();
        EXPECT_EQ(picture, nullptr);
        EXPECT_LT(largest, 1024u * 1024u);
        PlatformReleasePicture(picture);
    }
}

// The service takes paths of this system as they are: a backslash is an
// ordinary character of a folder's name here.
TEST(PictureService, LoadsFromFoldersWhoseNamesHoldBackslashes) {
    for (const char* folderName : {"back\\slash", "\\leading", "trailing\\"}) {
        SCOPED_TRACE(folderName);
        std::string folder = TempFolder() + "/" + folderName;
        std::filesystem::create_directories(folder);
        std::string path = folder + "/quadrants.jpg";
        WriteFile(path, EncodeJpeg(QuadrantImage(), TJSAMP_444, 100, 0));
        PictureHandle picture = PlatformLoadPicture(path.c_str());
        ASSERT_NE(picture, nullptr) << path;
        int width = 0;
        int height = 0;
        PlatformPictureSize(picture, &width, &height);
        EXPECT_EQ(width, 16);
        EXPECT_EQ(height, 16);
        PlatformReleasePicture(picture);
    }
}

TEST(PixelBitmap, RefusesBadSizesAndNullsAreHarmless) {
    const int sizes[][2] = {{0, 10}, {10, 0}, {-1, 5}, {5, -1}, {20000, 20000}};
    for (const auto& size : sizes) {
        unsigned char* pixels = reinterpret_cast<unsigned char*>(&pixels);
        EXPECT_EQ(CreatePixelBitmap(size[0], size[1], &pixels), nullptr) << size[0] << "x" << size[1];
        EXPECT_EQ(pixels, nullptr);
    }
    unsigned char* pixels = nullptr;
    BitmapHandle bitmap = CreatePixelBitmap(4, 3, &pixels);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(pixels, nullptr);
    pixels[4 * 3 * 4 - 1] = 7;  // the whole buffer is writable

    PlatformRenderPicture(nullptr, bitmap);
    int width = -1;
    int height = -1;
    PlatformPictureSize(nullptr, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    PlatformReleasePicture(nullptr);
    DeletePixelBitmap(bitmap);
    DeletePixelBitmap(nullptr);
}

// GLU's rescaling of a picture whose sides are not powers of two reads two
// bytes past the pixels it is given: the bitmap's memory reaches further, and
// what lies there is defined.
TEST(PixelBitmap, MemoryReachesPastTheLastPixel) {
    StartWatchingAllocations();
    unsigned char* pixels = nullptr;
    BitmapHandle bitmap = CreatePixelBitmap(3, 5, &pixels);
    size_t largest = StopWatchingAllocations();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_GE(largest, 3u * 5u * 4u + 2u);
    EXPECT_EQ(pixels[3 * 5 * 4], 0);
    EXPECT_EQ(pixels[3 * 5 * 4 + 1], 0);
    DeletePixelBitmap(bitmap);
}

// ---------------------------------------------------------------------------
// Picture files are kept, as their bytes, while they stay the same, so the
// scene window's reopening does not read them again.

// The quadrant picture, or its mirror image, as a JPEG padded with a comment
// to a fixed size, so that the two versions of a file differ in content only.
std::vector<unsigned char> PaddedQuadrantJpeg(bool mirrored, size_t size) {
    RgbImage image = QuadrantImage();
    if (mirrored) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                for (int c = 0; c < 3; ++c)
                    std::swap(image.rgb[(y * 16 + x) * 3 + c], image.rgb[(y * 16 + 15 - x) * 3 + c]);
    }
    std::vector<unsigned char> jpeg = EncodeJpeg(image, TJSAMP_444, 100, 0);
    EXPECT_GE(size, jpeg.size() + 8);
    size_t length = size - jpeg.size();  // a comment segment's length counts its own two bytes
    std::vector<unsigned char> comment = {0xFF, 0xFE, static_cast<unsigned char>(length >> 8),
                                          static_cast<unsigned char>(length & 0xFF)};
    comment.resize(length + 2, ' ');
    jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
    return jpeg;
}

// Which version the loaded picture shows: true when mirrored, by its top-left pixel.
bool LoadsMirrored(const std::string& path) {
    PictureHandle picture = PlatformLoadPicture(path.c_str());
    EXPECT_NE(picture, nullptr);
    if (!picture) return false;
    std::vector<unsigned char> bitmap = Render(picture, 16, 16);
    PlatformReleasePicture(picture);
    return PixelNear(bitmap, 16, 16, 0, 0, topRight, 3);
}

void SetModifiedTime(const std::string& path, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A file overwritten in place with the same size and time (the same stamp)
// still gives the picture of the bytes kept of it.
TEST(PictureCache, UnchangedFileIsNotReadAgain) {
    const size_t size = 2048;
    std::string path = PathIn("kept.jpg");
    WriteFile(path, PaddedQuadrantJpeg(false, size));
    SetModifiedTime(path, 1700000000);
    ASSERT_FALSE(LoadsMirrored(path));

    // Same inode, size and time: the stamp cannot tell the difference.
    FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> mirrored = PaddedQuadrantJpeg(true, size);
    ASSERT_EQ(std::fwrite(mirrored.data(), 1, mirrored.size(), file), mirrored.size());
    std::fclose(file);
    SetModifiedTime(path, 1700000000);
    EXPECT_FALSE(LoadsMirrored(path));
}

struct FileChange {
    const char* name;
    // Changes the file at path that held the plain version; returns whether
    // a mirrored picture now stands there (false: no picture at all).
    bool (*change)(const std::string& path, size_t size);
};

const FileChange fileChanges[] = {
    {"RewrittenLater",
     [](const std::string& path, size_t size) {
         WriteFile(path, PaddedQuadrantJpeg(true, size));
         SetModifiedTime(path, 1700000100);
         return true;
     }},
    {"ReplacedBySameSizeAndTime",
     [](const std::string& path, size_t size) {
         std::string other = path + ".new";
         WriteFile(other, PaddedQuadrantJpeg(true, size));
         SetModifiedTime(other, 1700000000);
         EXPECT_EQ(std::rename(other.c_str(), path.c_str()), 0);
         return true;
     }},
    {"Removed",
     [](const std::string& path, size_t) {
         EXPECT_EQ(std::remove(path.c_str()), 0);
         return false;
     }},
    {"ReplacedByFifo",
     [](const std::string& path, size_t) {
         EXPECT_EQ(std::remove(path.c_str()), 0);
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return false;
     }},
    {"Truncated",
     [](const std::string& path, size_t size) {
         std::vector<unsigned char> jpeg = PaddedQuadrantJpeg(false, size);
         jpeg.resize(jpeg.size() / 2);
         WriteFile(path, jpeg);
         SetModifiedTime(path, 1700000000);
         return false;
     }},
};

void PrintTo(const FileChange& change, std::ostream* out) { *out << change.name; }

class ChangedFiles : public ::testing::TestWithParam<FileChange> {};

TEST_P(ChangedFiles, AreReadAfresh) {
    const size_t size = 2048;
    std::string path = PathIn((std::string("changing_") + GetParam().name + ".jpg").c_str());
    WriteFile(path, PaddedQuadrantJpeg(false, size));
    SetModifiedTime(path, 1700000000);
    ASSERT_FALSE(LoadsMirrored(path));
    ASSERT_FALSE(LoadsMirrored(path));  // now from what was kept

    if (GetParam().change(path, size)) {
        EXPECT_TRUE(LoadsMirrored(path));
    } else {
        PictureHandle picture = PlatformLoadPicture(path.c_str());
        EXPECT_EQ(picture, nullptr);
        PlatformReleasePicture(picture);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedFiles, ::testing::ValuesIn(fileChanges),
                         [](const ::testing::TestParamInfo<FileChange>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The pictures the scene loads from data/.

// Power-of-two sides, so the texture is built from it without rescaling.
TEST(ScenePictures, BackgroundDecodesAtItsSize) {
    PictureHandle picture = PlatformLoadPicture(SOLVINTER_SOURCE_DIR "/data/fon.jpg");
    ASSERT_NE(picture, nullptr);
    int width = 0;
    int height = 0;
    PlatformPictureSize(picture, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 1024);
    PlatformReleasePicture(picture);
}

// The flake is added onto the scene, so anything but pure black at its edge
// would show as a square outline around every flake.
TEST(ScenePictures, SnowFlakeHasBlackBorderAndBrightCrystal) {
    PictureHandle picture = PlatformLoadPicture(SOLVINTER_SOURCE_DIR "/data/snow.jpg");
    ASSERT_NE(picture, nullptr);
    int width = 0;
    int height = 0;
    PlatformPictureSize(picture, &width, &height);
    ASSERT_EQ(width, 128);
    ASSERT_EQ(height, 128);
    std::vector<unsigned char> bitmap = Render(picture, width, height);
    PlatformReleasePicture(picture);

    const int border = 4;
    int brightest = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* pixel = &bitmap[(static_cast<size_t>(y) * width + x) * 4];
            bool onBorder = x < border || y < border || x >= width - border || y >= height - border;
            if (onBorder) {
                ASSERT_EQ(pixel[0] | pixel[1] | pixel[2], 0) << "border pixel " << x << "," << y;
            } else {
                brightest = std::max(brightest, static_cast<int>(pixel[1]));
            }
        }
    }
    EXPECT_GT(brightest, 200);
}

}  // namespace
