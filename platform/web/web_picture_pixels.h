// Pixels as the browser decodes a picture (rows top-down, each pixel red,
// green, blue, alpha) turned into the bitmap layout the seam promises (rows
// bottom-up, each pixel blue, green, red, 0xFF). Pure C++: no browser calls.
#pragma once

#include <cstddef>

// Converts width x height pixels from rgbaTopDown into bgrxBottomUp (both
// width * height * 4 bytes, not overlapping).
void RgbaTopDownToBgrxBottomUp(const unsigned char* rgbaTopDown, int width, int height,
                               unsigned char* bgrxBottomUp);

// Draws a bottom-up B, G, R, X picture of sourceWidth x sourceHeight into a
// bottom-up target of targetWidth x targetHeight, scaled to fill it by the
// nearest source pixel.
void ScaleBgrxNearest(const unsigned char* source, int sourceWidth, int sourceHeight, unsigned char* target,
                      int targetWidth, int targetHeight);
