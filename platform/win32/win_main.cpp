// The Windows process entry: prepares the backend and hands over to the
// program's own entry point (ProgramMain, platform/platform.h), which reads
// none of the four arguments.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/platform_win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState) {
    StartWin32Backend();
    int status = ProgramMain(reinterpret_cast<InstanceHandle>(instance),
                             reinterpret_cast<InstanceHandle>(previousInstance), commandLine, showState);
    StopWin32Backend();
    return status;
}
