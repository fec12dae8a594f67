// The process entry: hands over to the program's own entry point, which reads
// none of the platform's arguments.
#include "app/program.h"

int main() {
    return ProgramMain(PlatformGetInstance(), nullptr, "", 1);
}
