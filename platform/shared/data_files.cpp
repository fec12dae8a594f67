// The program's own file names in this platform's form, the same on every
// backend: only the separator differs.
#include "platform/shared/data_files.h"

#include "platform/platform.h"

std::string LocalDataName(const char* programName) {
    std::string name(programName ? programName : "");
    const char separator = PlatformPathSeparator();
    for (char& c : name) {
        if (c == '\\') c = separator;
    }
    return name;
}
