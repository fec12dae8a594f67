// Reading the program's data files in the browser: each path is a URL
// relative to the page, read by the page's one reader (site/file-reader.js),
// which counts the bytes against the size as they arrive, gives up on a line
// that sends nothing for a while, and stops at once when the greeting ends.
// Only a successful answer of 1 to maxBytes bytes counts; a missing file
// (404), a network failure, a stall or anything larger counts as a missing
// file. The page asks for the files of the start-up once the code has come
// (site/program-loader.js): a read of one of those takes that answer, once.
//
// A whole read waits (Asyncify). A read as the file arrives returns at once;
// the page hands each piece to WebFilePieceArrived between the program's
// waits, on the program's one thread.
#include <emscripten.h>

#include <map>
#include <string>
#include <vector>

#include "platform/shared/data_files.h"
#include "platform/web/web_bridge.h"

namespace {

struct Arrivals {
    std::map<int, FileArrivalSink> open;  // by the page's read number
    int nextNumber = 1;
    std::vector<unsigned char> piece;  // where the page copies the next piece
};

Arrivals& GetArrivals() {
    static Arrivals arrivals;
    return arrivals;
}

}  // namespace

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>* contents) {
    contents->clear();
    if (path.empty()) return false;
    double size = WebFetchFile(path.c_str(), static_cast<double>(maxBytes));
    if (size <= 0) return false;
    contents->resize(static_cast<size_t>(size));
    WebTakeFetchedBytes(contents->data());
    return true;
}

// The browser hands a whole read over at once; the music, the one file read
// in pieces, arrives by StartFileArrival here.
bool ReadRegularFileInPieces(const std::string& path, size_t maxBytes, FilePieceFunction piece,
                             void* context) {
    std::vector<unsigned char> contents;
    if (!ReadRegularFile(path, maxBytes, &contents)) return false;
    piece(context, contents.data(), contents.size());
    return true;
}

bool StartFileArrival(const std::string& path, size_t maxBytes, FileArrivalSink sink) {
    if (path.empty() || !sink.piece || !sink.end) return false;
    Arrivals& arrivals = GetArrivals();
    int number = arrivals.nextNumber++;
    arrivals.open[number] = sink;
    WebStartFileArrival(path.c_str(), static_cast<double>(maxBytes), number);
    return true;
}

// Room for the next piece of read number, which the page fills and then
// hands over with WebFilePieceArrived. Null when that read has ended.
EMSCRIPTEN_KEEPALIVE unsigned char* WebFilePieceBuffer(int number, int size) {
    Arrivals& arrivals = GetArrivals();
    if (size < 1 || !arrivals.open.count(number)) return nullptr;
    arrivals.piece.resize(static_cast<size_t>(size));
    return arrivals.piece.data();
}

// 1 while the reader wants more of the file; 0 ends the read.
EMSCRIPTEN_KEEPALIVE int WebFilePieceArrived(int number, int size) {
    Arrivals& arrivals = GetArrivals();
    auto found = arrivals.open.find(number);
    if (found == arrivals.open.end() || size < 1 || static_cast<size_t>(size) > arrivals.piece.size())
        return 0;
    return found->second.piece(found->second.context, arrivals.piece.data(), static_cast<size_t>(size)) ? 1
                                                                                                        : 0;
}

EMSCRIPTEN_KEEPALIVE void WebFileArrivalEnded(int number, int whole) {
    Arrivals& arrivals = GetArrivals();
    auto found = arrivals.open.find(number);
    if (found == arrivals.open.end()) return;
    FileArrivalSink sink = found->second;
    arrivals.open.erase(found);
    std::vector<unsigned char>().swap(arrivals.piece);
    sink.end(sink.context, whole != 0);
}
