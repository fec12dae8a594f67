// The picture arithmetic of gluBuild2DMipmaps, free of GL so it can be
// tested on its own: the power-of-two size GLU picks and an area-averaging
// box filter for scaling and for the smaller levels.
#pragma once

#include <vector>

// The power of two nearest to `size` (a size exactly between two powers of
// two goes up), as GLU scales a non-power-of-two picture: 57 -> 64, 23 -> 16,
// 48 -> 64, 1 -> 1.
int GluPowerOfTwoSize(int size);
// The size of level 0: each side to its power of two, then both halved until
// each fits `maxSize`.
void GluMipmapBaseSize(int width, int height, int maxSize, int* baseWidth, int* baseHeight);
// Scales a tightly packed picture of `channels` bytes per pixel to
// newWidth x newHeight: each new pixel is the average of the old pixels under
// it, weighted by the area they cover.
std::vector<unsigned char> BoxScaleImage(const std::vector<unsigned char>& pixels, int width, int height,
                                         int channels, int newWidth, int newHeight);
