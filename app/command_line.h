// The options the Linux program answers on the command line before anything
// opens a window or needs a display: --help, --version, and one line for an
// option it does not know. Arguments that are not options are ignored, as
// the program reads no command line otherwise.
#pragma once

#include <cstdio>

// AnswerCommandLine's result when the program should go on and start.
constexpr int commandLineGoesOn = -1;

// Looks at argv[1..argc-1]: prints the usage or the version to out (exit
// status 0), or one line about an unknown option to err (exit status 2).
// Returns that exit status, or commandLineGoesOn.
int AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
