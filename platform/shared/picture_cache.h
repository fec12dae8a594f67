// Decoded pictures kept for as long as their file stays the same, so that a
// reopened scene window (Enter) does not decode the same JPEG again. The
// pictures do not depend on any GL context; the textures made from them do,
// and are made afresh every time.
#pragma once

#include <memory>
#include <string>

// What identifies one version of a file: where it lives, its size and the
// time it was last written.
struct FileStamp {
    unsigned long long device;
    unsigned long long inode;
    unsigned long long size;
    long long modifiedSeconds;
    long long modifiedNanoseconds;
};

bool operator==(const FileStamp& a, const FileStamp& b);

// A decoded picture, rows bottom-up (the first row in memory is the
// picture's bottom row), each pixel blue, green, red and 0xFF: the order the
// bitmaps and, after the loader's swap, the textures want.
struct DecodedPicture {
    int width;
    int height;
    std::unique_ptr<unsigned char[]> pixels;  // width x height x 4 bytes
};

// The picture kept for this path when it was decoded from a file with the
// same stamp; null otherwise.
std::shared_ptr<const DecodedPicture> FindKeptPicture(const std::string& path, const FileStamp& stamp);
// Keeps the picture for this path and stamp, in place of any earlier one.
// Only the few most recently kept paths are held.
void KeepPicture(const std::string& path, const FileStamp& stamp,
                 std::shared_ptr<const DecodedPicture> picture);
// Drops what is kept for this path, if anything.
void ForgetKeptPicture(const std::string& path);
