// The few picture files kept, encoded, across reopenings of the scene
// window, each with the stamp of the file it came from.
#include "platform/shared/picture_cache.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The scene loads two pictures; a little room beyond that, and no more, so
// that memory cannot grow with the number of names tried.
const size_t maxKeptPictures = 4;

struct KeptPicture {
    std::string path;
    FileStamp stamp;
    std::shared_ptr<const EncodedPicture> bytes;
};

// Most recently kept last.
std::vector<KeptPicture>& KeptPictures() {
    static std::vector<KeptPicture> kept;
    return kept;
}

}  // namespace

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

std::shared_ptr<const EncodedPicture> FindKeptPicture(const std::string& path, const FileStamp& stamp) {
    for (const KeptPicture& kept : KeptPictures()) {
        if (kept.path == path) return kept.stamp == stamp ? kept.bytes : nullptr;
    }
    return nullptr;
}

void KeepPicture(const std::string& path, const FileStamp& stamp,
                 std::shared_ptr<const EncodedPicture> bytes) {
    ForgetKeptPicture(path);
    std::vector<KeptPicture>& kept = KeptPictures();
    if (kept.size() >= maxKeptPictures) kept.erase(kept.begin());
    kept.push_back(KeptPicture{path, stamp, std::move(bytes)});
}

void ForgetKeptPicture(const std::string& path) {
    std::vector<KeptPicture>& kept = KeptPictures();
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](const KeptPicture& entry) { return entry.path == path; }),
               kept.end());
}
