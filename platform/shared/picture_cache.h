// The files of the pictures loaded lately, kept as their encoded bytes for as
// long as the file stays the same, so that a reopened scene window (Enter)
// need not read the same JPEG again. Encoded, not decoded: the background is
// 140 KB as a JPEG and 4 MB as pixels, and the pixels are decoded again where
// the wait for them is hidden (the start-up worker decodes them while the
// new window's GL context is made). The textures are made afresh every time.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

// A picture file's whole contents.
typedef std::vector<unsigned char> EncodedPicture;

// The bytes kept for this path when they were read from a file with the same
// stamp; null otherwise.
std::shared_ptr<const EncodedPicture> FindKeptPicture(const std::string& path, const FileStamp& stamp);
// Keeps the bytes for this path and stamp, in place of any earlier ones.
// Only the few most recently kept paths are held.
void KeepPicture(const std::string& path, const FileStamp& stamp,
                 std::shared_ptr<const EncodedPicture> bytes);
// Drops what is kept for this path, if anything.
void ForgetKeptPicture(const std::string& path);
