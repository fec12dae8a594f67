// The stamp of a data file on the POSIX backends, by which what was read of
// a file earlier (kept picture bytes, the start-up worker's results) is
// known to be what the file still holds.
#pragma once

#include <string>

#include "platform/shared/picture_cache.h"

// The stamp of a regular file (after following links); false for anything else.
bool StampRegularFile(const std::string& path, FileStamp* stamp);
