// The X error trap: a handler that keeps the first error's code. Xlib calls
// it on the thread that reads the reply, which is the program's thread: only
// that thread talks to the display.
#include "platform/sdl/x_error_trap.h"

#include <atomic>

namespace {

std::atomic<int> firstError{0};
XErrorHandler previousHandler = nullptr;

int RecordXError(Display*, XErrorEvent* error) {
    int none = 0;
    firstError.compare_exchange_strong(none, error->error_code);
    return 0;
}

}  // namespace

void BeginXErrorTrap() {
    firstError.store(0);
    previousHandler = XSetErrorHandler(RecordXError);
}

int EndXErrorTrap(Display* display) {
    if (display) XSync(display, False);
    XSetErrorHandler(previousHandler);
    previousHandler = nullptr;
    return firstError.load();
}
