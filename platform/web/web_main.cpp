// The page's program: the greeting runs once, and when it ends, by Escape, by
// a failed opening or by a fatal notice, the page shows its end card with
// the status the program ended with.
#include "platform/platform.h"

int main() {
    int status = ProgramMain(PlatformGetInstance(), nullptr, "", 1);
    PlatformExitProcess(status);
}
