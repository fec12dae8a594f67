// The JPEG decoding of the Linux picture service, for the start-up worker
// (startup_work.h) as much as for PlatformLoadPicture: a file read within the
// picture limits and decoded into bottom-up BGRX pixels. Touches nothing but
// its arguments, so it may run on any thread.
#pragma once

#include <memory>
#include <string>

#include "platform/shared/picture_cache.h"

// The picture of a regular file, decoded; null when the file is missing, not
// a regular file, beyond the picture limits or no JPEG this decoder takes.
// *stamp receives the file's stamp, and *unchanged whether the file still had
// it once decoded (only then may the picture be kept under that stamp).
std::shared_ptr<const DecodedPicture> DecodePictureFile(const std::string& path, FileStamp* stamp,
                                                        bool* unchanged);

// Called by PlatformLoadPicture with the path before it looks among the kept
// pictures, so that a picture decoded ahead can join them first (the
// start-up worker sets it); null for none.
typedef void (*PreparedPictureHook)(const std::string& path);
void SetPreparedPictureHook(PreparedPictureHook hook);
