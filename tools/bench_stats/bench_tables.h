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
    std::string who;  // "floor" or "program"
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
