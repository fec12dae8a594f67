// Tests of the browser backend's key table (platform/web/web_key_codes.h)
// and of its picture pixel layouts (platform/web/web_picture_pixels.h).
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "platform/web/web_key_codes.h"
#include "platform/web/web_picture_pixels.h"

namespace {

struct KeyCase {
    const char* key;
    const char* code;
    unsigned expected;
};

TEST(WebVirtualKey, GivesTheWindowsCodeOfEveryKeyTheTableNames) {
    const KeyCase cases[] = {
        {"Escape", "Escape", KeyEscape},
        {"Enter", "Enter", KeyEnter},
        {"Enter", "NumpadEnter", KeyEnter},
        {"f", "KeyF", KeyF},
        {"F", "KeyF", KeyF},  // with Shift
        {"Backspace", "Backspace", KeyBackspace},
        {"Tab", "Tab", KeyTab},
        {"Shift", "ShiftLeft", KeyShift},
        {"Control", "ControlRight", KeyControl},
        {"Alt", "AltLeft", KeyAlt},
        {" ", "Space", KeySpace},
        {"ArrowLeft", "ArrowLeft", KeyLeft},
        {"ArrowUp", "ArrowUp", KeyUp},
        {"ArrowRight", "ArrowRight", KeyRight},
        {"ArrowDown", "ArrowDown", KeyDown},
        {"F1", "F1", KeyF1},
        {"F10", "F10", KeyF10},
        {"F12", "F12", KeyF1 + 11},
        {"a", "KeyA", 'A'},
        {"z", "KeyZ", 'Z'},
        {"7", "Digit7", '7'},
        // Another layout: the letter counts by where the key is, as on Windows.
        {"\xD0\xB0", "KeyF", KeyF},  // Cyrillic a, on the F key
        {"q", "KeyA", 'Q'},          // AZERTY: the key types q
        {"!", "Digit1", '1'},        // with Shift
        {"F", "", KeyF},             // no place given: the letter it types
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(WebVirtualKey(c.key, c.code), c.expected) << c.key << " " << c.code;
}

TEST(WebVirtualKey, GivesNoCodeForKeysOutsideTheTable) {
    const KeyCase cases[] = {
        {"F13", "F13", 0},       {"F0", "F0", 0},       {"Dead", "Quote", 0}, {"", "", 0},
        {"Unidentified", "", 0}, {"ArrowLeftX", "", 0}, {"\xC3\xA9", "", 0},  // é with no place
        {"Meta", "MetaLeft", 0}, {"-", "Minus", 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(WebVirtualKey(c.key, c.code), c.expected) << c.key << " " << c.code;
    EXPECT_EQ(WebVirtualKey(nullptr, nullptr), 0u);
}

TEST(PicturePixels, RgbaTopDownBecomesBgrxBottomUp) {
    // 2 x 3 pixels, each channel numbered by row, column and channel.
    const int width = 2;
    const int height = 3;
    std::vector<unsigned char> rgba;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 4; ++channel)
                rgba.push_back(static_cast<unsigned char>(row * 100 + x * 10 + channel));
    std::vector<unsigned char> bgrx(rgba.size(), 0xAA);
    RgbaTopDownToBgrxBottomUp(rgba.data(), width, height, bgrx.data());
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // Memory row 0 is the picture's bottom row.
            const unsigned char* pixel = &bgrx[((height - 1 - row) * width + x) * 4];
            int base = row * 100 + x * 10;
            EXPECT_EQ(pixel[0], base + 2) << row << "," << x;  // blue
            EXPECT_EQ(pixel[1], base + 1);                     // green
            EXPECT_EQ(pixel[2], base + 0);                     // red
            EXPECT_EQ(pixel[3], 0xFF);                         // alpha is dropped
        }
    }
}

TEST(PicturePixels, ScalingKeepsThePictureUpright) {
    // 2 x 2 bottom-up: bottom row 1, 2; top row 3, 4 (in the blue byte).
    const unsigned char source[] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    unsigned char doubled[4 * 4 * 4];
    ScaleBgrxNearest(source, 2, 2, doubled, 4, 4);
    const unsigned char expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(doubled[(y * 4 + x) * 4], expected[y][x]) << y << "," << x;
            EXPECT_EQ(doubled[(y * 4 + x) * 4 + 3], 0xFF);
        }
    unsigned char single[4];
    ScaleBgrxNearest(source, 2, 2, single, 1, 1);
    EXPECT_EQ(single[0], 4);  // the centre falls on the upper right pixel
}

}  // namespace
