// Reading the program's data files on Windows: only files on a disk are
// read (never a pipe, a console or another device), up to a stated size.
// Paths are UTF-8, so that any folder name reaches the system intact.
#include <windows.h>

#include <new>
#include <string>

#include "platform/shared/data_files.h"

namespace {

// A piece of a file read in pieces: a few dozen reads for the music, in a
// buffer that stays in the processor's cache.
constexpr DWORD filePieceBytes = 64 * 1024;

// Opens the file for reading; INVALID_HANDLE_VALUE when it does not open.
HANDLE OpenForReading(const std::string& path) {
    // Paths are UTF-8, as the backend's current directory is.
    std::wstring widePath(path.size() + 1, L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, &widePath[0],
                            static_cast<int>(widePath.size())) == 0)
        return INVALID_HANDLE_VALUE;
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS, so it fails here.
    return CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// The size of an open file on a disk of 1 to maxBytes bytes; 0 for anything else.
size_t DiskFileSize(HANDLE file, size_t maxBytes) {
    LARGE_INTEGER size;
    // FILE_TYPE_DISK: a real file; pipes (FILE_TYPE_PIPE) and devices such as
    // CON or NUL (FILE_TYPE_CHAR) could block or never end.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        return 0;
    return static_cast<size_t>(size.QuadPart);
}

}  // namespace

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>* contents) {
    contents->clear();
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = false;
    if (size_t size = DiskFileSize(file, maxBytes)) {
        try {
            contents->resize(size);
            size_t done = 0;
            while (done < contents->size()) {
                size_t left = contents->size() - done;
                DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
                DWORD got = 0;
                if (!ReadFile(file, contents->data() + done, want, &got, nullptr) || got == 0) break;
                done += got;
            }
            // A file that shrank while being read is as good as unreadable.
            ok = done == contents->size();
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    CloseHandle(file);
    if (!ok) {
        contents->clear();
        contents->shrink_to_fit();
    }
    return ok;
}

bool ReadRegularFileInPieces(const std::string& path, size_t maxBytes, FilePieceFunction piece,
                             void* context) {
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    size_t left = DiskFileSize(file, maxBytes);
    bool ok = false;
    if (left > 0) {
        unsigned char buffer[filePieceBytes];
        bool wanted = true;
        while (left > 0 && wanted) {
            DWORD want = left < filePieceBytes ? static_cast<DWORD>(left) : filePieceBytes;
            DWORD got = 0;
            if (!ReadFile(file, buffer, want, &got, nullptr) || got == 0) break;
            left -= got;
            wanted = piece(context, buffer, got);
        }
        // A file that shrank while being read is as good as unreadable.
        ok = left == 0 || !wanted;
    }
    CloseHandle(file);
    return ok;
}

// A file on a disk is read whole: its bytes are all there at once.
bool StartFileArrival(const std::string&, size_t, FileArrivalSink) { return false; }
