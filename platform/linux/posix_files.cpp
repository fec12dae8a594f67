// File-system facts and data-file reading that every POSIX backend answers
// the same way.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/linux/file_stamp.h"
#include "platform/platform.h"
#include "platform/shared/data_files.h"

bool PlatformGetCurrentDirectory(char* buffer, size_t size) { return getcwd(buffer, size) != nullptr; }

char PlatformPathSeparator() { return '/'; }

bool StampRegularFile(const std::string& path, FileStamp* stamp) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp->device = static_cast<unsigned long long>(info.st_dev);
    stamp->inode = static_cast<unsigned long long>(info.st_ino);
    stamp->size = static_cast<unsigned long long>(info.st_size);
    stamp->modifiedSeconds = static_cast<long long>(info.st_mtim.tv_sec);
    stamp->modifiedNanoseconds = static_cast<long long>(info.st_mtim.tv_nsec);
    return true;
}

namespace {

// A piece of a file read in pieces: a few dozen reads for the music, in a
// buffer that stays in the processor's cache.
constexpr size_t filePieceBytes = 64 * 1024;

// Opens a regular file of 1 to maxBytes bytes for reading, its size in
// *size; -1 for anything else, with nothing left open.
int OpenRegularFile(const std::string& path, size_t maxBytes, size_t* size) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<unsigned long long>(info.st_size) > maxBytes) {
        close(fd);
        return -1;
    }
    *size = static_cast<size_t>(info.st_size);
    return fd;
}

}  // namespace

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>* contents) {
    contents->clear();
    size_t size = 0;
    int fd = OpenRegularFile(path, maxBytes, &size);
    if (fd < 0) return false;
    bool ok = false;
    try {
        contents->resize(size);
        size_t done = 0;
        while (done < contents->size()) {
            ssize_t got = read(fd, contents->data() + done, contents->size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        // A file that shrank while being read is as good as unreadable.
        ok = done == contents->size();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    close(fd);
    if (!ok) {
        contents->clear();
        contents->shrink_to_fit();
    }
    return ok;
}

bool ReadRegularFileInPieces(const std::string& path, size_t maxBytes, FilePieceFunction piece,
                             void* context) {
    size_t left = 0;
    int fd = OpenRegularFile(path, maxBytes, &left);
    if (fd < 0) return false;
    unsigned char buffer[filePieceBytes];
    bool wanted = true;
    while (left > 0 && wanted) {
        ssize_t got = read(fd, buffer, left < sizeof buffer ? left : sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        left -= static_cast<size_t>(got);
        wanted = piece(context, buffer, static_cast<size_t>(got));
    }
    close(fd);
    // A file that shrank while being read is as good as unreadable.
    return left == 0 || !wanted;
}

// A file on a disk is read whole: its bytes are all there at once.
bool StartFileArrival(const std::string&, size_t, FileArrivalSink) { return false; }
