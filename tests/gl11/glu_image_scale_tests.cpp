// The picture arithmetic of our gluBuild2DMipmaps: the power-of-two size GLU
// documents (nearest, ties upward, then halved to fit) and the box filter.
#include "platform/web/gl11/glu_image_scale.h"

#include <gtest/gtest.h>

TEST(GluImageScale, PowerOfTwoSizeIsTheNearestAndTiesGoUp) {
    const int cases[][2] = {{1, 1},      {2, 2},       {3, 4},       {5, 4},      {6, 8},
                            {7, 8},      {12, 16},     {23, 16},     {24, 32},    {48, 64},
                            {57, 64},    {95, 64},     {96, 128},    {800, 1024}, {767, 512},
                            {768, 1024}, {1000, 1024}, {1536, 2048}, {0, 1}};
    for (const auto& c : cases) EXPECT_EQ(GluPowerOfTwoSize(c[0]), c[1]) << "size " << c[0];
}

TEST(GluImageScale, BaseSizeHalvesBothSidesUntilTheyFit) {
    int w = 0, h = 0;
    GluMipmapBaseSize(800, 600, 2048, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 512);
    GluMipmapBaseSize(3000, 100, 1024, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 64);  // 3000 -> 2048 and 100 -> 128, then halved once
    GluMipmapBaseSize(4096, 1, 1024, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 1);
}

TEST(GluImageScale, BoxFilterAveragesTheAreaUnderEachPixel) {
    // Halving: each pixel the mean of a 2 x 2 block (rounded).
    std::vector<unsigned char> square = {0, 10, 100, 200, 20, 30, 50, 51, 7, 7, 0, 0, 7, 8, 255, 255};
    EXPECT_EQ(BoxScaleImage(square, 4, 4, 1, 2, 2), (std::vector<unsigned char>{15, 100, 7, 128}));
    // Halving one side of a column or a row (the last mipmap levels), and
    // four channels at once, halves rounding up.
    std::vector<unsigned char> column = {1, 2, 250, 255, 9, 9};
    EXPECT_EQ(BoxScaleImage(column, 1, 6, 1, 1, 3), (std::vector<unsigned char>{2, 253, 9}));
    EXPECT_EQ(BoxScaleImage(column, 6, 1, 1, 3, 1), (std::vector<unsigned char>{2, 253, 9}));
    std::vector<unsigned char> rgba = {0, 1, 2, 255, 1, 2, 3, 255, 1, 1, 1, 255, 0, 0, 1, 254};
    EXPECT_EQ(BoxScaleImage(rgba, 2, 2, 4, 1, 1), (std::vector<unsigned char>{1, 1, 2, 255}));
    EXPECT_EQ(BoxScaleImage({7}, 1, 1, 1, 1, 1), (std::vector<unsigned char>{7}));
    // 3 -> 2: the middle pixel is shared half and half.
    std::vector<unsigned char> row = {0, 90, 200};
    EXPECT_EQ(BoxScaleImage(row, 3, 1, 1, 2, 1), (std::vector<unsigned char>{30, 163}));
    // 3 -> 4 upwards: the inner pixels take a third and two thirds, channels apart.
    std::vector<unsigned char> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    EXPECT_EQ(BoxScaleImage(rgb, 3, 1, 3, 4, 1),
              (std::vector<unsigned char>{10, 20, 30, 30, 40, 50, 50, 60, 70, 70, 80, 90}));
}
