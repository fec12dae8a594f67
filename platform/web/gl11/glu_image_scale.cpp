// The power-of-two size rule and the box filter of gluBuild2DMipmaps.
#include "platform/web/gl11/glu_image_scale.h"

#include <algorithm>
#include <cmath>

// Picks power-of-two sizes for a texture's base level and resamples byte pictures to a requested
// size. BoxScaleImage hands exact halvings to HalveImage's integer loop; other sizes go through
// two weighted passes, horizontal then vertical, with weights from Taps. Nothing is kept between
// calls, and both routes build a new vector, leaving the source unchanged. Pixels are row-major,
// interleaved and unpadded throughout, so row padding must be stripped before a picture gets here.
int GluPowerOfTwoSize(int size) {
    if (size <= 1) return 1;
    int lower = 1;
    while (lower * 2 <= size) lower *= 2;
    if (lower == size) return size;
    int upper = lower * 2;
    // The strict comparison sends a tie upward: 48 lies 16 from both 32 and 64 and gives 64, while
    // 47 lies 15 from 32 and 17 from 64 and gives 32.
    return size - lower < upper - size ? lower : upper;
}

void GluMipmapBaseSize(int width, int height, int maxSize, int* baseWidth, int* baseHeight) {
    int w = GluPowerOfTwoSize(width), h = GluPowerOfTwoSize(height);
    // Both sides halve together even when just one is too large, which holds their ratio until one
    // reaches 1: 4096 x 1024 with maxSize 2048 becomes 2048 x 512. The second condition ends the
    // loop at 1 x 1 if maxSize is below 1.
    while ((w > maxSize || h > maxSize) && (w > 1 || h > 1)) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    *baseWidth = w;
    *baseHeight = h;
}

namespace {

// For each new index, the old indices it covers with their weights (summing
// to one).
struct Tap {
    int index;
    float weight;
};

std::vector<std::vector<Tap>> Taps(int oldSize, int newSize) {
    std::vector<std::vector<Tap>> taps(newSize);
    double scale = static_cast<double>(oldSize) / newSize;
    for (int i = 0; i < newSize; ++i) {
        double start = i * scale, end = (i + 1) * scale;
        // Old index k spans k to k + 1. From 3 to 2, scale is 1.5, so new index 0 takes all of old
        // 0 (weight 0.667) and half of old 1 (0.333). The oldSize bound matters when rounding puts
        // end just past the last old index.
        for (int k = static_cast<int>(std::floor(start)); k < end && k < oldSize; ++k) {
            double overlap = std::min(end, k + 1.0) - std::max(start, static_cast<double>(k));
            // Skips slivers left by rounding at pixel borders. Dividing by scale, the width of one
            // new pixel in old pixels, makes the weights sum to one.
            if (overlap > 1e-9) taps[i].push_back(Tap{k, static_cast<float>(overlap / scale)});
        }
    }
    return taps;
}

// Each side halved, or kept when it is 1 (every smaller mipmap level): the
// mean of the 2 x 2 (or 2 x 1) block, rounded half up, in whole numbers. The
// weighted filter below gives exactly these values (its halves and quarters
// are exact in floats), at several times the cost.
bool IsHalving(int size, int newSize) { return newSize * 2 == size || (size == 1 && newSize == 1); }

std::vector<unsigned char> HalveImage(const std::vector<unsigned char>& pixels, int width, int height,
                                      int channels, int newWidth, int newHeight) {
    std::vector<unsigned char> result(static_cast<size_t>(newWidth) * newHeight * channels);
    // Byte steps to the right and lower neighbours; zero marks a side of 1, where no neighbour
    // exists and none may be read.
    size_t dx = width > 1 ? channels : 0;
    size_t dy = height > 1 ? static_cast<size_t>(width) * channels : 0;
    unsigned count = (dx ? 2 : 1) * (dy ? 2 : 1);
    unsigned shift = count == 4 ? 2 : (count == 2 ? 1 : 0);
    // Adding half the count before the shift rounds ties up: a sum of 6 over four pixels gives (6
    // + 2) >> 2 = 2 for a mean of 1.5. For a 1 x 1 picture both half and shift are 0, so bytes are
    // copied.
    unsigned half = count / 2;
    unsigned char* out = result.data();
    for (int y = 0; y < newHeight; ++y) {
        const unsigned char* row =
            pixels.data() + static_cast<size_t>(y) * (height > 1 ? 2 : 1) * width * channels;
        for (int x = 0; x < newWidth; ++x) {
            const unsigned char* p = row + static_cast<size_t>(x) * (width > 1 ? 2 : 1) * channels;
            for (int ch = 0; ch < channels; ++ch, ++p) {
                unsigned sum = p[0];
                if (dx) sum += p[dx];
                if (dy) sum += p[dy] + (dx ? p[dx + dy] : 0);
                *out++ = static_cast<unsigned char>((sum + half) >> shift);
            }
        }
    }
    return result;
}

}  // namespace

std::vector<unsigned char> BoxScaleImage(const std::vector<unsigned char>& pixels, int width, int height,
                                         int channels, int newWidth, int newHeight) {
    if (IsHalving(width, newWidth) && IsHalving(height, newHeight))
        return HalveImage(pixels, width, height, channels, newWidth, newHeight);
    std::vector<std::vector<Tap>> across = Taps(width, newWidth), down = Taps(height, newHeight);
    // Across first, in floats, then down.
    std::vector<float> rows(static_cast<size_t>(height) * newWidth * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            for (int ch = 0; ch < channels; ++ch) {
                float sum = 0;
                for (const Tap& tap : across[x]) {
                    sum += tap.weight * pixels[(static_cast<size_t>(y) * width + tap.index) * channels + ch];
                }
                rows[(static_cast<size_t>(y) * newWidth + x) * channels + ch] = sum;
            }
        }
    }
    std::vector<unsigned char> result(static_cast<size_t>(newWidth) * newHeight * channels);
    for (int y = 0; y < newHeight; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            for (int ch = 0; ch < channels; ++ch) {
                float sum = 0;
                for (const Tap& tap : down[y]) {
                    sum += tap.weight * rows[(static_cast<size_t>(tap.index) * newWidth + x) * channels + ch];
                }
                // Rounding happens once, after both passes, so the first pass adds no rounding to
                // whole numbers of its own; the clamp keeps the value in byte range before the
                // cast.
                float value = std::floor(sum + 0.5f);
                result[(static_cast<size_t>(y) * newWidth + x) * channels + ch] =
                    static_cast<unsigned char>(std::min(255.0f, std::max(0.0f, value)));
            }
        }
    }
    return result;
}
