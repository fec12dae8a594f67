// The JPEG decoding of the Linux picture service, for the start-up worker
// (startup_work.h) as much as for PlatformLoadPicture: a file read within the
// picture limits and decoded into bottom-up BGRX pixels. Touches nothing but
// its arguments, so it may run on any thread.
#pragma once

#include <memory>
#include <string>

#include "platform/shared/picture_cache.h"

// The pixels of a decoded picture: a mapping of their own, given back to the
// system the moment they are freed. A block of megabytes from the C
// library's heap would, once freed, stay resident at the top of the heap of
// the thread that made it (the start-up worker's, for most pictures), which
// the trim after start-up does not give back.
struct PixelMappingDeleter {
    size_t bytes = 0;
    void operator()(unsigned char* pixels) const;
};

// A decoded picture, rows bottom-up (the first row in memory is the
// picture's bottom row), each pixel blue, green, red and 0xFF: the order the
// bitmaps and, after the loader's swap, the textures want.
struct DecodedPicture {
    int width;
    int height;
    std::unique_ptr<unsigned char[], PixelMappingDeleter> pixels;  // width x height x 4 bytes
};

// A picture file as it was read: its stamp, its bytes (null when it could
// not be read within the limits), and whether it still had that stamp once
// read (only then may the bytes be kept under that stamp).
struct PictureFile {
    FileStamp stamp{};
    bool unchanged = false;
    std::shared_ptr<const EncodedPicture> bytes;
};

// The picture of a regular file, decoded; null when the file is missing, not
// a regular file, beyond the picture limits or no JPEG this decoder takes.
// *file receives what was read.
std::shared_ptr<const DecodedPicture> DecodePictureFile(const std::string& path, PictureFile* file);

// Asked by PlatformLoadPicture first, with the path and the file's stamp
// now: a picture already decoded from the file as it is now, or null (the
// start-up worker sets it); null for none.
typedef std::shared_ptr<const DecodedPicture> (*PreparedPictureHook)(const std::string& path,
                                                                     const FileStamp& now);
void SetPreparedPictureHook(PreparedPictureHook hook);
