// Reading the program's data files without trusting them: only regular files
// (after following links) are read, they are opened so that a FIFO or a
// device can never block start-up, and never more than a stated number of
// bytes is read. Anything else counts as a missing file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The program names its own files with '\\' between folders
// ("data\\fon.jpg", ".\\data\\Cristmas.ogg"). This gives such a relative name
// with this platform's separator. Only for the program's own names: a path
// that already holds a folder from the system is not converted.
std::string LocalDataName(const char* programName);

// Reads the whole file when it is a regular file of 1 to maxBytes bytes.
// False, with contents emptied and nothing left open, when it is missing,
// not a regular file, empty, larger than maxBytes or unreadable.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>* contents);
