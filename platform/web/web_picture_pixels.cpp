// Picture pixel layouts of the browser backend; see web_picture_pixels.h.
#include "platform/web/web_picture_pixels.h"

// Both functions copy 4-byte pixels between caller-owned buffers with unpadded rows and write 0xFF
// as the fourth byte, so source alpha is dropped. The first swaps red with blue and mirrors the
// row order; the second works on that layout and keeps its order. A width or height of zero writes
// nothing.
void RgbaTopDownToBgrxBottomUp(const unsigned char* rgbaTopDown, int width, int height,
                               unsigned char* bgrxBottomUp) {
    size_t stride = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        const unsigned char* from = rgbaTopDown + static_cast<size_t>(row) * stride;
        // With height 3, source row 0 lands in row 2 and row 2 in row 0.
        unsigned char* to = bgrxBottomUp + static_cast<size_t>(height - 1 - row) * stride;
        for (int x = 0; x < width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 0xFF;
        }
    }
}

void ScaleBgrxNearest(const unsigned char* source, int sourceWidth, int sourceHeight, unsigned char* target,
                      int targetWidth, int targetHeight) {
    for (int y = 0; y < targetHeight; ++y) {
        // Rows counted from the bottom on both sides, so the picture stays upright.
        int sourceY =
            static_cast<int>((static_cast<long long>(y) * 2 + 1) * sourceHeight / (targetHeight * 2LL));
        const unsigned char* sourceRow = source + static_cast<size_t>(sourceY) * sourceWidth * 4;
        unsigned char* targetRow = target + static_cast<size_t>(y) * targetWidth * 4;
        for (int x = 0; x < targetWidth; ++x) {
            // Samples at the target pixel's centre: 4 columns into 2 picks 1 and 3, 2 into 4 picks
            // 0, 0, 1, 1. As 2x + 1 is below 2 * targetWidth, the index stays below sourceWidth.
            int sourceX =
                static_cast<int>((static_cast<long long>(x) * 2 + 1) * sourceWidth / (targetWidth * 2LL));
            const unsigned char* from = sourceRow + static_cast<size_t>(sourceX) * 4;
            unsigned char* to = targetRow + static_cast<size_t>(x) * 4;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0xFF;
        }
    }
}
