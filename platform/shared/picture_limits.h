// The limits every picture loader applies to a picture file before it
// decodes anything: the file's size and the pixel memory its JPEG frame
// header claims. A decoder that trusts the header reserves what it claims
// (a 1 KB file can claim 65500 x 65500 pixels), so the header is read here,
// by a small marker walk of our own, and such a file is refused unopened.
#pragma once

#include <cstddef>

// No picture or bitmap may need more pixel memory than this, at 4 bytes a
// pixel (a 4096 x 4096 picture fits).
constexpr unsigned long long maxPicturePixelBytes = 64ull * 1024 * 1024;
// Far larger than any JPEG of an acceptable size; guards the whole-file read.
constexpr size_t maxPictureFileBytes = 64u * 1024 * 1024;

// Whether a picture of this size fits the pixel memory limit (both sides
// positive).
bool PicturePixelSizeAcceptable(int width, int height);

// Reads the size from a JPEG's frame header (SOF0 to SOF15), walking the
// markers from the start-of-image marker. False when the bytes are no JPEG,
// a segment before the frame header is cut short, a scan or the end comes
// first, or the frame claims a zero side.
bool ReadJpegFrameSize(const unsigned char* bytes, size_t size, int* width, int* height);

// A JPEG file's bytes within both limits: at most maxPictureFileBytes, with
// a frame header whose size is acceptable.
bool JpegWithinPictureLimits(const unsigned char* bytes, size_t size);
