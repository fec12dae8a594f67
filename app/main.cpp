// The process entry: answers --help, --version and unknown options before
// anything opens a window, has the platform start the start-up work it can
// do while the first question waits, then hands over to the program's own
// entry point, which reads none of the platform's arguments.
#include <cstdio>

#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
    int status = AnswerCommandLine(argc, argv, stdout, stderr);
    if (status != commandLineGoesOn) return status;
    PlatformPrepareStartup();
    return ProgramMain(PlatformGetInstance(), nullptr, "", 1);
}
