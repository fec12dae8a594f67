// Reading the program's data files in the browser: each path is a URL
// relative to the page, fetched while the program waits (Asyncify). Only a
// successful answer of 1 to maxBytes bytes counts; a missing file (404), a
// network failure or anything larger counts as a missing file. The page asks
// for the files of the start-up once the code has come (site/program-loader.js):
// a read of one of those takes that answer, once.
#include <string>
#include <vector>

#include "platform/shared/data_files.h"
#include "platform/web/web_bridge.h"

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>* contents) {
    contents->clear();
    if (path.empty()) return false;
    double size = WebFetchFile(path.c_str(), static_cast<double>(maxBytes));
    if (size <= 0) return false;
    contents->resize(static_cast<size_t>(size));
    WebTakeFetchedBytes(contents->data());
    return true;
}
