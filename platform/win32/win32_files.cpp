// Reading the program's data files on Windows: only files on a disk are
// read (never a pipe, a console or another device), up to a stated size.
// Paths are UTF-8, so that any folder name reaches the system intact.
#include <windows.h>

#include <new>
#include <string>

#include "platform/shared/data_files.h"

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>* contents) {
    contents->clear();
    // Paths are UTF-8, as the backend's current directory is.
    std::wstring widePath(path.size() + 1, L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, &widePath[0],
                            static_cast<int>(widePath.size())) == 0)
        return false;
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS, so it fails here.
    HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = false;
    LARGE_INTEGER size;
    // FILE_TYPE_DISK: a real file; pipes (FILE_TYPE_PIPE) and devices such as
    // CON or NUL (FILE_TYPE_CHAR) could block or never end.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
        static_cast<unsigned long long>(size.QuadPart) <= maxBytes) {
        try {
            contents->resize(static_cast<size_t>(size.QuadPart));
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

// A file on a disk is read whole: its bytes are all there at once.
bool StartFileArrival(const std::string&, size_t, FileArrivalSink) { return false; }
