// Picture decoding for the Linux backends: JPEG files read with TurboJPEG
// straight into bottom-up BGRX pixels (CMYK and YCCK pictures converted to
// RGB), their bytes kept while their file is unchanged, and drawn upright into bottom-up
// 32-bit bitmaps the way the scene's texture loader expects them.
#include "platform/linux/picture_jpeg.h"

#include "platform/linux/file_stamp.h"
#include "platform/platform.h"
#include "platform/shared/data_files.h"
#include "platform/shared/picture_bitmap.h"
#include "platform/shared/picture_cache.h"
#include "platform/shared/picture_limits.h"

#include <sys/mman.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct PlatformPicture {
    std::shared_ptr<const DecodedPicture> decoded;
};

namespace {

PreparedPictureHook preparedPictureHook = nullptr;

// Whether the JPEG carries Adobe's APP14 marker among the markers before its
// first scan. Adobe's software stores CMYK inverted (255 means no ink), and
// every writer that adds this marker follows it.
bool HasAdobeMarker(const std::vector<unsigned char>& jpeg) {
    size_t at = 2;  // after the start-of-image marker
    while (at + 4 <= jpeg.size()) {
        if (jpeg[at] != 0xFF) return false;
        unsigned char kind = jpeg[at + 1];
        if (kind == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (kind == 0xDA || kind == 0xD9)  // start of scan, end of image
            return false;
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7)) {  // markers without a length
            at += 2;
            continue;
        }
        size_t length = static_cast<size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2) return false;
        // Identifier "Adobe", then version, two flag words and the transform.
        if (kind == 0xEE && length >= 14 && at + 2 + length <= jpeg.size() &&
            std::memcmp(&jpeg[at + 4], "Adobe", 5) == 0)
            return true;
        at += 2 + length;
    }
    return false;
}

// Turns C, M, Y, K pixels into B, G, R, 0xFF in place, by the plain formula
// (no colour management): each colour channel is what its ink and the black
// ink leave of white.
void CmykToBgrx(unsigned char* pixels, size_t bytes, bool inverted) {
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        unsigned char* pixel = pixels + i;
        unsigned cyan = pixel[0];
        unsigned magenta = pixel[1];
        unsigned yellow = pixel[2];
        unsigned black = pixel[3];
        if (!inverted) {  // the values are amounts of ink
            cyan = 255 - cyan;
            magenta = 255 - magenta;
            yellow = 255 - yellow;
            black = 255 - black;
        }
        pixel[0] = static_cast<unsigned char>((yellow * black + 127) / 255);
        pixel[1] = static_cast<unsigned char>((magenta * black + 127) / 255);
        pixel[2] = static_cast<unsigned char>((cyan * black + 127) / 255);
        pixel[3] = 0xFF;
    }
}

// Decodes a JPEG held in memory into bottom-up BGRX. Any warning counts as a
// failure, so a truncated or damaged file never yields a half-grey picture.
std::shared_ptr<const DecodedPicture> DecodeJpeg(const std::vector<unsigned char>& jpeg) {
    tjhandle decoder = tjInitDecompress();
    if (!decoder) return nullptr;
    std::shared_ptr<DecodedPicture> picture;
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width, &height,
                            &subsampling, &colorspace) == 0 &&
        PicturePixelSizeAcceptable(width, height)) {
        bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
        try {
            picture = std::make_shared<DecodedPicture>();
            picture->width = width;
            picture->height = height;
            size_t bytes = static_cast<size_t>(width) * height * 4;
            // Not cleared first: the decoder writes every byte.
            void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapping == MAP_FAILED) throw std::bad_alloc();
            picture->pixels = std::unique_ptr<unsigned char[], PixelMappingDeleter>(
                static_cast<unsigned char*>(mapping), PixelMappingDeleter{bytes});
            bool decoded =
                tjDecompress2(
                    decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()), picture->pixels.get(),
                    width, width * 4, height, cmyk ? TJPF_CMYK : TJPF_BGRX,
                    TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) == 0;
            if (!decoded)
                picture.reset();
            else if (cmyk)
                CmykToBgrx(picture->pixels.get(), bytes, HasAdobeMarker(jpeg));
        } catch (const std::bad_alloc&) {
            picture.reset();
        }
    }
    tjDestroy(decoder);
    return picture;
}

// The picture's row at this place counted from its top, in bottom-up memory.
const unsigned char* RowFromTop(const DecodedPicture& picture, int row) {
    return picture.pixels.get() +
           static_cast<size_t>(picture.height - 1 - row) * static_cast<size_t>(picture.width) * 4;
}

// One channel sampled between pixel centres of two rows.
unsigned char Bilinear(const unsigned char* upper, const unsigned char* lower, int x0, int x1, double fx,
                       double fy, int channel) {
    double top = upper[x0 * 4 + channel] * (1.0 - fx) + upper[x1 * 4 + channel] * fx;
    double bottom = lower[x0 * 4 + channel] * (1.0 - fx) + lower[x1 * 4 + channel] * fx;
    double value = top * (1.0 - fy) + bottom * fy + 0.5;
    return static_cast<unsigned char>(value > 255.0 ? 255.0 : value);
}

// Where a target pixel's centre falls in the source, split into the two
// neighbouring source pixels and the weight of the second.
void SourcePosition(int target, int targetSize, int sourceSize, int* first, int* second, double* weight) {
    double position = (target + 0.5) * sourceSize / targetSize - 0.5;
    if (position < 0.0) position = 0.0;
    if (position > sourceSize - 1) position = sourceSize - 1;
    *first = static_cast<int>(position);
    *second = *first + 1 < sourceSize ? *first + 1 : *first;
    *weight = position - *first;
}

void DrawScaled(const DecodedPicture& picture, PlatformBitmap* bitmap) {
    size_t targetStride = static_cast<size_t>(bitmap->width) * 4;
    std::vector<int> firstColumns(bitmap->width);
    std::vector<int> secondColumns(bitmap->width);
    std::vector<double> columnWeights(bitmap->width);
    for (int x = 0; x < bitmap->width; ++x) {
        SourcePosition(x, bitmap->width, picture.width, &firstColumns[x], &secondColumns[x],
                       &columnWeights[x]);
    }
    for (int y = 0; y < bitmap->height; ++y) {
        int firstRow = 0;
        int secondRow = 0;
        double rowWeight = 0.0;
        SourcePosition(y, bitmap->height, picture.height, &firstRow, &secondRow, &rowWeight);
        const unsigned char* upper = RowFromTop(picture, firstRow);
        const unsigned char* lower = RowFromTop(picture, secondRow);
        // Row y counts from the picture's top; memory starts at its bottom.
        unsigned char* target = bitmap->pixels + static_cast<size_t>(bitmap->height - 1 - y) * targetStride;
        for (int x = 0; x < bitmap->width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                target[x * 4 + channel] = Bilinear(upper, lower, firstColumns[x], secondColumns[x],
                                                   columnWeights[x], rowWeight, channel);
            }
            target[x * 4 + 3] = 0xFF;
        }
    }
}

}  // namespace

void PixelMappingDeleter::operator()(unsigned char* pixels) const {
    if (pixels) munmap(pixels, bytes);
}

void SetPreparedPictureHook(PreparedPictureHook hook) { preparedPictureHook = hook; }

std::shared_ptr<const DecodedPicture> DecodePictureFile(const std::string& path, PictureFile* file) {
    *file = PictureFile();
    bool stamped = StampRegularFile(path, &file->stamp);
    auto jpeg = std::make_shared<EncodedPicture>();
    std::shared_ptr<const DecodedPicture> decoded;
    // The limits are checked on the header before the decoder sees it.
    if (ReadRegularFile(path, maxPictureFileBytes, jpeg.get()) &&
        JpegWithinPictureLimits(jpeg->data(), jpeg->size())) {
        decoded = DecodeJpeg(*jpeg);
        file->bytes = std::move(jpeg);
    }
    FileStamp after{};
    file->unchanged = decoded && stamped && StampRegularFile(path, &after) && after == file->stamp;
    return decoded;
}

// The path is a path of this platform: the caller has already turned the
// program's own names into one.
PictureHandle PlatformLoadPicture(const char* path) {
    if (!path) return nullptr;
    std::string name(path);
    FileStamp now{};
    std::shared_ptr<const DecodedPicture> decoded;
    if (StampRegularFile(name, &now)) {
        // Decoded by the start-up worker from the file as it is now, or from
        // the bytes kept of it.
        if (preparedPictureHook) decoded = preparedPictureHook(name, now);
        if (!decoded) {
            std::shared_ptr<const EncodedPicture> kept = FindKeptPicture(name, now);
            if (kept) decoded = DecodeJpeg(*kept);
        }
    }
    if (!decoded) {
        PictureFile file;
        decoded = DecodePictureFile(name, &file);
        // Kept only when the file did not change while it was read.
        if (file.unchanged)
            KeepPicture(name, file.stamp, file.bytes);
        else
            ForgetKeptPicture(name);
        if (!decoded) return nullptr;
    }
    PlatformPicture* picture = new (std::nothrow) PlatformPicture;
    if (picture) picture->decoded = std::move(decoded);
    return picture;
}

void PlatformPictureSize(PictureHandle picture, int* width, int* height) {
    if (width) *width = picture ? picture->decoded->width : 0;
    if (height) *height = picture ? picture->decoded->height : 0;
}

void PlatformRenderPicture(PictureHandle picture, BitmapHandle bitmap) {
    if (!picture || !bitmap) return;
    const DecodedPicture& decoded = *picture->decoded;
    if (decoded.width == bitmap->width && decoded.height == bitmap->height) {
        // Same layout on both sides: one copy.
        std::memcpy(bitmap->pixels, decoded.pixels.get(),
                    static_cast<size_t>(decoded.width) * static_cast<size_t>(decoded.height) * 4);
        return;
    }
    DrawScaled(decoded, bitmap);
}

void PlatformReleasePicture(PictureHandle picture) { delete picture; }
