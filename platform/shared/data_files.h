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

// Takes the next piece of a file read in pieces; false ends the read
// (nothing more is wanted).
typedef bool (*FilePieceFunction)(void* context, const unsigned char* bytes, size_t count);

// Reads a regular file of 1 to maxBytes bytes, as ReadRegularFile takes
// them, handing its bytes to piece in order, a bounded piece at a time, so
// that nothing holds the whole file but what piece keeps of it. Stops early,
// with true, once piece returns false. False when the file is missing, not a
// regular file, empty, larger than maxBytes, unreadable or shorter than it
// was when opened; the pieces given before the failure are then not the
// file.
bool ReadRegularFileInPieces(const std::string& path, size_t maxBytes, FilePieceFunction piece,
                             void* context);

// Where a file read as it arrives delivers itself, on the program's thread
// (between its waits, in the browser).
struct FileArrivalSink {
    // Takes the next piece; false ends the read (nothing more is wanted).
    bool (*piece)(void* context, const unsigned char* bytes, size_t count);
    // Called once, last: whole when every byte arrived and the file was within
    // its size; otherwise it was missing, failed, stalled or grew too large.
    void (*end)(void* context, bool whole);
    void* context;
};

// Starts reading the file piece by piece as its bytes arrive, at most
// maxBytes of it, and returns at once. False when this platform reads its
// files whole (a disk answers at once): the caller then uses ReadRegularFile,
// and the sink is never called.
bool StartFileArrival(const std::string& path, size_t maxBytes, FileArrivalSink sink);
