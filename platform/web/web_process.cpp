// Time and the process in the browser: the tick count is the page's
// performance clock, a sleep gives the page back to the browser for that
// long (Asyncify), and the end of the process is the page's end card: the
// sound stops, the card shows the status, and the program waits for ever
// (nothing is thrown, nothing is logged).
#include <emscripten.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/shared/sound_control.h"
#include "platform/web/web_bridge.h"

uint32_t PlatformTickCount() {
    return static_cast<uint32_t>(static_cast<unsigned long long>(emscripten_get_now()));
}

void PlatformSleep(uint32_t milliseconds) { emscripten_sleep(milliseconds); }

void PlatformExitProcess(int status) {
    PlatformRestoreDisplayMode();
    ReleaseSoundOutput();
    WebShowEndCard(status);
    for (;;) WebWaitForever();
}

// The page's folder: the program's data files are fetched relative to it.
bool PlatformGetCurrentDirectory(char* buffer, size_t size) {
    if (!buffer || size < 2) return false;
    std::strcpy(buffer, ".");
    return true;
}

char PlatformPathSeparator() { return '/'; }

// The page has one thread, and the files the start-up reads are already on
// their way while the question waits (solvinter-page.js asks for them as the
// code arrives); reading them is the program's own work.
void PlatformPrepareStartup() {}
