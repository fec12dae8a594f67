// The figures of one benchmark run, from its stage log (scripts/bench.sh).
//
// A stage log has a line per stage: "wall-clock µs, processor µs, stage".
// The script writes an "exec" line first (the moment it started the
// program) and, in a second file read after it, an "rss KB" line (the
// resident memory, read 10 s after the start). A figure is the time from one
// stage to another on both clocks, in milliseconds; the memory (MB) and the
// frame rate of the 3 s before the memory was read have the wall column only.
#pragma once

#include <istream>
#include <string>
#include <vector>

struct StageLine {
    double wall;  // µs
    double cpu;   // µs
    std::string stage;
};

struct Figure {
    std::string name;
    double wall;
    double cpu;
    bool hasCpu;  // false for memory and frame rate
};

// Appends the lines of a stage log. False, with the line named in *error,
// on a line that is not two numbers and a stage.
bool ReadStageLog(std::istream& in, const std::string& source, std::vector<StageLine>* lines,
                  std::string* error);

// The figures of one run: the program's when the log has a "question" stage
// (the start-up question), the floor's otherwise. A figure whose stages are
// not in the log is left out and its name added to *missing.
std::vector<Figure> FiguresOfRun(const std::vector<StageLine>& lines, std::vector<std::string>* missing);

// One line per figure: "who name wall cpu", times to 0.1 ms; a figure
// without a processor time has 0 there.
std::string FormatFigures(const std::string& who, const std::vector<Figure>& figures);
