// Reading the program's data files in the browser: each path is a URL
// relative to the page, fetched while the program waits (Asyncify). Only a
// successful answer of 1 to maxBytes bytes counts; a missing file (404), a
// network failure or anything larger counts as a missing file. The page asks
// for the files of the start-up once the code has come (solvinter-page.js):
// a read of one of those takes that answer, once.
#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/shared/data_files.h"

namespace {

// Fetches the URL and keeps its bytes on the JavaScript side until
// WebTakeFetchedBytes copies them. The size, or -1 on any failure.
EM_ASYNC_JS(double, WebFetchFile, (const char* url, double maxBytes), {
    Module.solvinterFetched = null;
    try {
        const address = new URL(UTF8ToString(url), document.baseURI).href;
        const early = Module.solvinterEarlyFetches;
        let response;
        if (early && early.has(address)) {
            response = await early.get(address);
            early.delete(address);
        } else {
            response = await fetch(address, {cache : "no-cache"});
        }
        if (!response || !response.ok) return -1;
        const announced = Number(response.headers.get("Content-Length"));
        if (announced > maxBytes) return -1;
        const bytes = new Uint8Array(await response.arrayBuffer());
        if (bytes.length == 0 || bytes.length > maxBytes) return -1;
        Module.solvinterFetched = bytes;
        return bytes.length;
    } catch (error) {
        return -1;
    }
});

EM_JS(void, WebTakeFetchedBytes, (unsigned char* target), {
    HEAPU8.set(Module.solvinterFetched, target);
    Module.solvinterFetched = null;
});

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
