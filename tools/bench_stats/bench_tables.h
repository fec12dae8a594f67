// The tables of the start-up benchmark (scripts/bench.sh), from the figures
// of all its runs (bench_figures.h): for each figure the median and range
// over the runs of the floor and of the program, and the program's median
// against the floor's first frame (memory: the difference, frame rate: the
// ratio of the two). One table on the wall clock, one in processor time.
#pragma once

#include <istream>
#include <string>
#include <vector>

struct FigureLine {
    // "floor" (the bare floor), "drawing" (the drawing floor), "program"
    // (the question answered at once) or "waited" (answered after 1 s)
    std::string who;
    std::string name;
    double wall;
    double cpu;
};

// Appends the lines "who name wall cpu". False, with the line named in
// *error, on a line of another form.
bool ReadFigures(std::istream& in, const std::string& source, std::vector<FigureLine>* lines,
                 std::string* error);

// Both tables, each ending in an empty line; runs goes into the first title.
// False, with *error set, when there are no figures.
bool FormatTables(const std::vector<FigureLine>& figures, int runs, std::string* tables, std::string* error);

// The goals against both floors, medians only: the program's exec to first
// frame against the drawing floor's, its answer to first scene frame after a
// question left open for a second against the drawing floor's context to
// first frame, its resident memory against the drawing floor's, and Enter to
// the first frame in the other mode. Ends in an empty line.
std::string FormatGoals(const std::vector<FigureLine>& figures);
