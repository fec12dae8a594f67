// Plain 32-bit pixel bitmaps that pictures are drawn into. The backends make
// their bitmaps through these (the headless one can refuse first), so every
// backend hands the picture service the same kind of bitmap.
#pragma once

#include "platform/platform.h"

// What BitmapHandle points to in the backends that decode pictures into
// plain memory (the Windows backend's bitmaps are GDI's own).
struct PlatformBitmap {
    int width;
    int height;
    unsigned char* pixels;  // bottom-up rows of B, G, R, X
};

// The bitmap holds width x height pixels of 4 bytes, rows bottom-up, each row
// right after the previous one; *pixels (when pixels is not null) receives
// that memory. Null, with *pixels null, for a size of 0 or less, one too large
// to allocate, or when memory runs out.
BitmapHandle CreatePixelBitmap(int width, int height, unsigned char** pixels);
// Frees the bitmap and its pixels; null is harmless.
void DeletePixelBitmap(BitmapHandle bitmap);
