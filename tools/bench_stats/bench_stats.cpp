// The analysis of the start-up benchmark; scripts/bench.sh runs the programs
// and hands their stage logs to this tool.
//
//   bench_stats figures WHO LOG...    the figures of one run ("who name wall
//                                     cpu" lines) from its stage log files,
//                                     read in the order given
//   bench_stats tables RUNS FIGURES   the goals against both floors, then the
//                                     wall-clock and processor-time tables,
//                                     from the figures of all runs
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_tables.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_stats figures WHO LOG...\n"
                 "       bench_stats tables RUNS FIGURES\n");
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "bench_stats: %s\n", message.c_str());
    return 1;
}

int PrintFigures(const std::string& who, const std::vector<std::string>& paths) {
    std::vector<StageLine> lines;
    std::string error;
    for (const std::string& path : paths) {
        std::ifstream in(path);
        if (!in) return Fail("cannot read " + path);
        if (!ReadStageLog(in, path, &lines, &error)) return Fail(error);
    }
    if (lines.empty()) return Fail("no stages in " + paths.front());
    std::vector<std::string> missing;
    std::vector<Figure> figures = FiguresOfRun(lines, &missing);
    // A run that lacks a stage still gives its other figures.
    for (const std::string& name : missing)
        std::fprintf(stderr, "bench_stats: %s: no stages for the figure %s\n", paths.front().c_str(),
                     name.c_str());
    std::fputs(FormatFigures(who, figures).c_str(), stdout);
    return 0;
}

int PrintTables(const std::string& runsText, const std::string& path) {
    char* end = nullptr;
    long runs = std::strtol(runsText.c_str(), &end, 10);
    if (runsText.empty() || *end || runs < 1) return Fail("not a count of runs: " + runsText);
    std::ifstream in(path);
    if (!in) return Fail("cannot read " + path);
    std::vector<FigureLine> figures;
    std::string error;
    if (!ReadFigures(in, path, &figures, &error)) return Fail(error);
    std::string tables;
    if (!FormatTables(figures, static_cast<int>(runs), &tables, &error)) return Fail(path + ": " + error);
    std::fputs(FormatGoals(figures).c_str(), stdout);
    std::fputs(tables.c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "figures")
        return PrintFigures(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    if (args.size() == 3 && args[0] == "tables") return PrintTables(args[1], args[2]);
    return Usage();
}
