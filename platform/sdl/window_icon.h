// The scene window's icon: the program's 128-pixel PNG icon, embedded by the
// build (packaging/icons/solvinter-128.png), decoded to pixels for
// SDL_SetWindowIcon, so taskbars and window switchers show it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // straight RGBA, rows top to bottom
};

// Decodes an 8-bit RGBA, non-interlaced PNG (what make_icon writes); false
// for anything else or a damaged file.
bool DecodeRgbaPng(const uint8_t* png, size_t size, IconPixels* icon);

// The embedded icon, decoded.
bool DecodeWindowIcon(IconPixels* icon);
