// Picture decoding for the Linux backends: JPEG files read with TurboJPEG,
// kept as top-down BGRX pixels, and drawn upright into bottom-up 32-bit
// bitmaps the way the scene's texture loader expects them.
#include "platform/common/picture_bitmap.h"
#include "platform/platform.h"

#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

struct PlatformPicture {
    int width;
    int height;
    std::vector<unsigned char> pixels;  // top-down rows of B, G, R, X
};

struct PlatformBitmap {
    int width;
    int height;
    unsigned char* pixels;  // bottom-up rows of B, G, R, X
};

namespace {

// Neither a picture nor a bitmap may need more pixel memory than this; a
// header that claims more is refused before anything is allocated for it.
const unsigned long long maxPixelBytes = 64ull * 1024 * 1024;
// Far larger than any JPEG of an acceptable size; guards the whole-file read.
const long maxFileBytes = 256L * 1024 * 1024;

bool PixelSizeAcceptable(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    return static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4 <=
           maxPixelBytes;
}

// Paths come in with Windows separators ("data\\fon.jpg"); the file system here
// only knows '/'.
std::string ToLocalPath(const char* path)
{
    std::string localPath(path);
    for (char& c : localPath) {
        if (c == '\\')
            c = '/';
    }
    return localPath;
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* contents)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size > 0 && size <= maxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            try {
                contents->resize(static_cast<size_t>(size));
                ok = std::fread(contents->data(), 1, contents->size(), file) == contents->size();
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
    }
    std::fclose(file);
    return ok;
}

// Decodes a JPEG held in memory into top-down BGRX. Any warning counts as a
// failure, so a truncated or damaged file never yields a half-grey picture.
PictureHandle DecodeJpeg(const std::vector<unsigned char>& jpeg)
{
    tjhandle decoder = tjInitDecompress();
    if (!decoder)
        return nullptr;
    PlatformPicture* picture = nullptr;
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                            &width, &height, &subsampling, &colorspace) == 0 &&
        PixelSizeAcceptable(width, height)) {
        picture = new (std::nothrow) PlatformPicture;
        if (picture) {
            picture->width = width;
            picture->height = height;
            bool decoded = false;
            try {
                picture->pixels.resize(static_cast<size_t>(width) * height * 4);
                decoded = tjDecompress2(decoder, jpeg.data(),
                                        static_cast<unsigned long>(jpeg.size()),
                                        picture->pixels.data(), width, width * 4, height,
                                        TJPF_BGRX,
                                        TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING |
                                            TJFLAG_LIMITSCANS) == 0;
            } catch (const std::bad_alloc&) {
                decoded = false;
            }
            if (!decoded) {
                delete picture;
                picture = nullptr;
            }
        }
    }
    tjDestroy(decoder);
    return picture;
}

// One channel of the picture sampled between pixel centres.
unsigned char Bilinear(const PlatformPicture* picture, int x0, int y0, int x1, int y1, double fx,
                       double fy, int channel)
{
    const unsigned char* pixels = picture->pixels.data();
    size_t stride = static_cast<size_t>(picture->width) * 4;
    double top = pixels[y0 * stride + x0 * 4 + channel] * (1.0 - fx) +
                 pixels[y0 * stride + x1 * 4 + channel] * fx;
    double bottom = pixels[y1 * stride + x0 * 4 + channel] * (1.0 - fx) +
                    pixels[y1 * stride + x1 * 4 + channel] * fx;
    double value = top * (1.0 - fy) + bottom * fy + 0.5;
    return static_cast<unsigned char>(value > 255.0 ? 255.0 : value);
}

// Where a target pixel's centre falls in the source, split into the two
// neighbouring source pixels and the weight of the second.
void SourcePosition(int target, int targetSize, int sourceSize, int* first, int* second,
                    double* weight)
{
    double position = (target + 0.5) * sourceSize / targetSize - 0.5;
    if (position < 0.0)
        position = 0.0;
    if (position > sourceSize - 1)
        position = sourceSize - 1;
    *first = static_cast<int>(position);
    *second = *first + 1 < sourceSize ? *first + 1 : *first;
    *weight = position - *first;
}

}  // namespace

BitmapHandle CreatePixelBitmap(int width, int height, unsigned char** pixels)
{
    if (pixels)
        *pixels = nullptr;
    if (!PixelSizeAcceptable(width, height))
        return nullptr;
    PlatformBitmap* bitmap = new (std::nothrow) PlatformBitmap;
    if (!bitmap)
        return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels = new (std::nothrow) unsigned char[static_cast<size_t>(width) * height * 4]();
    if (!bitmap->pixels) {
        delete bitmap;
        return nullptr;
    }
    if (pixels)
        *pixels = bitmap->pixels;
    return bitmap;
}

void DeletePixelBitmap(BitmapHandle bitmap)
{
    if (!bitmap)
        return;
    delete[] bitmap->pixels;
    delete bitmap;
}

PictureHandle PlatformLoadPicture(const char* path)
{
    if (!path)
        return nullptr;
    std::vector<unsigned char> jpeg;
    if (!ReadWholeFile(ToLocalPath(path), &jpeg))
        return nullptr;
    return DecodeJpeg(jpeg);
}

void PlatformPictureSize(PictureHandle picture, int* width, int* height)
{
    if (width)
        *width = picture ? picture->width : 0;
    if (height)
        *height = picture ? picture->height : 0;
}

void PlatformRenderPicture(PictureHandle picture, BitmapHandle bitmap)
{
    if (!picture || !bitmap)
        return;
    size_t targetStride = static_cast<size_t>(bitmap->width) * 4;
    if (picture->width == bitmap->width && picture->height == bitmap->height) {
        for (int row = 0; row < picture->height; ++row) {
            std::memcpy(bitmap->pixels + static_cast<size_t>(bitmap->height - 1 - row) * targetStride,
                        picture->pixels.data() + static_cast<size_t>(row) * targetStride,
                        targetStride);
        }
        return;
    }
    std::vector<int> firstColumns(bitmap->width);
    std::vector<int> secondColumns(bitmap->width);
    std::vector<double> columnWeights(bitmap->width);
    for (int x = 0; x < bitmap->width; ++x) {
        SourcePosition(x, bitmap->width, picture->width, &firstColumns[x], &secondColumns[x],
                       &columnWeights[x]);
    }
    for (int y = 0; y < bitmap->height; ++y) {
        int firstRow = 0;
        int secondRow = 0;
        double rowWeight = 0.0;
        SourcePosition(y, bitmap->height, picture->height, &firstRow, &secondRow, &rowWeight);
        // Row y counts from the picture's top; memory starts at its bottom.
        unsigned char* target =
            bitmap->pixels + static_cast<size_t>(bitmap->height - 1 - y) * targetStride;
        for (int x = 0; x < bitmap->width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                target[x * 4 + channel] =
                    Bilinear(picture, firstColumns[x], firstRow, secondColumns[x], secondRow,
                             columnWeights[x], rowWeight, channel);
            }
            target[x * 4 + 3] = 0xFF;
        }
    }
}

void PlatformReleasePicture(PictureHandle picture)
{
    delete picture;
}
