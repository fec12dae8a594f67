// The Linux program's command-line options: usage, version, and the one-line
// answer to an unknown option. The first option decides; the rest are not
// looked at.
#include "app/command_line.h"

#include <cstring>

namespace {

// Turns the first option found into output and an exit status. The caller, main, ends at once with
// that status and starts the program only on commandLineGoesOn, whose -1 cannot collide with the 0
// and 2 returned here. Status 1 in the text below comes from FailSound in the music code, so the
// two must change together.
const char usageText[] =
    "Usage: solvinter [--help | --version]\n"
    "\n"
    "Solvinter is an animated New Year greeting: a night landscape, a mirror-metal\n"
    "year, eight lines of Russian verse in 3-D letters, falling snow and music.\n"
    "It first asks whether to run full screen (800 x 600), then shows the scene.\n"
    "\n"
    "Keys:\n"
    "  Escape   quits\n"
    "  Enter    switches between full screen and a window\n"
    "  F        shows the frame rate in the window title, and hides it again\n"
    "\n"
    "It reads its pictures and music from data/ in the working folder (the\n"
    "installed launcher starts it in /usr/share/solvinter). Without a display\n"
    "its questions and notices go to standard error.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "  --version      show the name and version and exit\n"
    "\n"
    "Exit status:\n"
    "  0        the scene was closed, or no window could be opened\n"
    "  1        sound could not start\n"
    "  2        an unknown option\n"
    "  128 + n  ended by signal n: 128 + the signal's number (129 SIGHUP,\n"
    "           130 SIGINT, 131 SIGQUIT, 143 SIGTERM, and so on)\n";

// A lone "-" is a plain argument. An empty string fails the first test, so argument[1] is not read
// past its terminator.
bool IsOption(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

}  // namespace

int AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // Must precede IsOption, which would accept "--" and have it reported as unknown with
        // status 2.
        if (std::strcmp(argument, "--") == 0) break;  // what follows is not an option
        // "solvinter foo --version" skips foo and still prints the version.
        if (!IsOption(argument)) continue;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(usageText, out);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0) {
            std::fprintf(out, "solvinter %s\n", SOLVINTER_VERSION);
            return 0;
        }
        // Matching is on whole strings, so "--help=1" or "-hv" ends here too.
        std::fprintf(err, "solvinter: unknown option '%s' (see solvinter --help)\n", argument);
        return 2;
    }
    return commandLineGoesOn;
}
