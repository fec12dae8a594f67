// File-system facts that every POSIX backend answers the same way.
#include <unistd.h>

#include "platform/platform.h"

bool PlatformGetCurrentDirectory(char* buffer, size_t size) {
    return getcwd(buffer, size) != nullptr;
}

char PlatformPathSeparator() { return '/'; }
