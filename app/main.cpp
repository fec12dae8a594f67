// The process entry: answers --help, --version and unknown options before
// anything opens a window, then hands over to the program's own entry
// point, which reads none of the platform's arguments.
#include <cstdio>

#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
    int status = AnswerCommandLine(argc, argv, stdout, stderr);
    if (status != commandLineGoesOn) return status;
    return ProgramMain(PlatformGetInstance(), nullptr, "", 1);
}
