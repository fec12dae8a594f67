// The benchmark's tables from the figures of its runs; see bench_tables.h.
#include "bench_tables.h"

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "bench_statistics.h"

namespace {

// Groups benchmark figures by who ran and which figure it is, and lays their medians out as
// fixed-width text. ReadFigures parses the lines, FormatTables then has StartUpTable fill one
// Table per clock, and FormatGoals builds its own wall-clock summary, which also draws on the
// "drawing" and "waited" runs. A Table takes in all its figures on construction; after that each
// row call appends to one text, so the order of calls is the order of rows. A figure without
// values leaves its cell blank instead of failing.
enum class Clock { Wall, Processor };

class Table {
public:
    Table(const std::vector<FigureLine>& figures, Clock clock) : clock(clock) {
        for (const FigureLine& line : figures)
            values[{line.who, line.name}].push_back(clock == Clock::Wall ? line.wall : line.cpu);
        // Has to follow the loop, since it reads the map the loop fills. It stays empty when the
        // floor has no "exec.first", and then Row prints no ratios.
        floorFirst = Median(Of("floor", "exec.first"));
    }

    // A figure's row; the target is printed only in the wall-clock table.
    void Row(const char* label, const char* name, const char* target = "") {
        std::string ratio;
        // Each row is divided by the floor's first frame, not by the floor's own value for that
        // row: a program median of 250 against a first frame of 100 gives 2.50 x. Summarise serves
        // here as the test that there are values, which makes it valid to dereference the median
        // below.
        if (Summarise(Of("program", name)) && floorFirst && *floorFirst > 0)
            ratio = Format("%5.2f x", *Median(Of("program", name)) / *floorFirst);
        Line(label, Cell("floor", name), Cell("program", name), ratio, clock == Clock::Wall ? target : "");
    }

    // Compares by difference, not by ratio: medians of 120.0 and 150.5 give +30.5 MB. With either
    // side absent the column stays blank.
    void MemoryRow() {
        std::string difference;
        std::optional<double> floor = Median(Of("floor", "rss"));
        std::optional<double> program = Median(Of("program", "rss"));
        if (floor && program) difference = Format("%+.1f MB", *program - *floor);
        Line("resident memory after 10 s, MB", Cell("floor", "rss"), Cell("program", "rss"), difference,
             "<= +40 MB");
    }

    void FrameRateRow() {
        std::string ratio;
        // Here the floor's own frame rate is the divisor, unlike in Row; 59.4 against 60 gives
        // 0.990 x.
        if (std::optional<double> r = RatioOfMedians(Of("program", "fps"), Of("floor", "fps")))
            ratio = Format("%5.3f x", *r);
        Line("frames per second, the 3 s before", Cell("floor", "fps"), Cell("program", "fps"), ratio, "");
    }

    void Line(const std::string& label, const std::string& floor, const std::string& program,
              const std::string& ratio, const std::string& target) {
        // The widths are minimums: a longer label is not cut but pushes the later columns of its
        // row to the right.
        text += Format("%-44s %-24s %-24s %-10s %s\n", label.c_str(), floor.c_str(), program.c_str(),
                       ratio.c_str(), target.c_str());
    }

    void Title(const std::string& title) { text += title + "\n"; }
    std::string Text() const { return text + "\n"; }

private:
    // The arguments go through C varargs, so strings must be passed as c_str(). Output beyond 255
    // characters is cut off.
    template <typename... Args>
    static std::string Format(const char* format, Args... args) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, format, args...);
        return buffer;
    }

    // Looks up with find because operator[] would insert an empty entry and cannot be used in a
    // const method.
    std::vector<double> Of(const std::string& who, const std::string& name) const {
        auto found = values.find({who, name});
        return found == values.end() ? std::vector<double>{} : found->second;
    }

    // "median (low-high)", or empty when this side has no such figure.
    std::string Cell(const std::string& who, const std::string& name) const {
        std::optional<Spread> spread = Summarise(Of(who, name));
        if (!spread) return "";
        // Low is aligned right and high left, so that the hyphens line up. With values below 10000
        // the cell takes 23 characters and fits the 24-wide column.
        return Format("%7.1f (%6.1f-%-6.1f)", spread->median, spread->low, spread->high);
    }

    Clock clock;
    // Keyed by who and figure name; the list holds one value for each matching line, in input
    // order.
    std::map<std::pair<std::string, std::string>, std::vector<double>> values;
    std::optional<double> floorFirst;
    std::string text;
};

// The second argument of each Row must match a name in the figures exactly; a misspelt one shows
// up only as blank cells.
std::string StartUpTable(const std::vector<FigureLine>& figures, Clock clock, const std::string& title) {
    Table table(figures, clock);
    table.Title(title);
    // The headings go through Line as well, so they keep to the columns if the widths change.
    table.Line("figure, ms", "floor", "solvinter", "ratio", "target");
    table.Row("exec to first frame", "exec.first");
    table.Row("  exec to main", "exec.main");
    table.Row("  main (answer) to context current", "answer.context");
    table.Row("  context to loading bar 0 (floor: frame)", "context.bar0");
    table.Row("  bar 0 to 0.3: verse font", "bar0.bar3");
    table.Row("  bar 0.3 to 0.7: pictures", "bar3.bar7");
    table.Row("  bar 0.7 to 1: snow, year model", "bar7.bar10");
    table.Row("  bar 1 to set up: sound, music, GL state", "bar10.setup");
    table.Row("  set up to first scene frame", "setup.frame");
    table.Row("answer to first scene frame", "answer.frame", "<= 2.5 x");
    table.Row("Enter to first scene frame, window to full", "enter.full", "<= 2.5 x");
    table.Row("  of it, Enter to window closed", "enter.full.close");
    table.Row("  of it, context to loading bar 0 (show)", "enter.full.show");
    table.Row("Enter to first scene frame, full to window", "enter.window", "<= 2.5 x");
    table.Row("  of it, Enter to window closed", "enter.window.close");
    table.Row("  of it, context to loading bar 0 (show)", "enter.window.show");
    // Memory and frame rate have no processor time.
    if (clock == Clock::Wall) {
        // Their processor column holds 0 as a filler, so in the other table these rows would show
        // zeros as if measured.
        table.MemoryRow();
        table.FrameRateRow();
    }
    return table.Text();
}

}  // namespace

std::string FormatGoals(const std::vector<FigureLine>& figures) {
    std::map<std::pair<std::string, std::string>, std::vector<double>> values;
    // Only the wall column is taken; the goals have no processor-time counterpart.
    for (const FigureLine& line : figures) values[{line.who, line.name}].push_back(line.wall);
    auto median = [&](const char* who, const char* name) {
        auto found = values.find({who, name});
        return found == values.end() ? std::optional<double>() : Median(found->second);
    };
    // An absent median becomes an empty string, which keeps the later columns in place.
    auto cell = [](std::optional<double> value) {
        char text[32] = "";
        if (value) std::snprintf(text, sizeof text, "%.1f", *value);
        return std::string(text);
    };
    std::string text;
    auto line = [&text](const std::string& label, const std::string& bare, const std::string& drawing,
                        const std::string& program, const std::string& against, const std::string& goal) {
        char buffer[320];
        std::snprintf(buffer, sizeof buffer, "%-46s %-11s %-14s %-10s %-12s %s\n", label.c_str(),
                      bare.c_str(), drawing.c_str(), program.c_str(), against.c_str(), goal.c_str());
        text += buffer;
    };
    // With ratio set, 110 against 100 gives "1.10 x"; without it, "+10.0" and the unit. A drawing
    // floor of 0 blanks only the ratio, as the difference needs no division.
    auto compared = [](std::optional<double> program, std::optional<double> drawing, bool ratio,
                       const char* unit) {
        char buffer[32] = "";
        if (program && drawing && ratio && *drawing > 0)
            std::snprintf(buffer, sizeof buffer, "%.2f x", *program / *drawing);
        else if (program && drawing && !ratio)
            std::snprintf(buffer, sizeof buffer, "%+.1f %s", *program - *drawing, unit);
        return std::string(buffer);
    };

    text += "Against both floors: medians (wall clock); the program against the drawing floor\n";
    line("figure", "bare floor", "drawing floor", "solvinter", "against", "goal");
    // The goal is printed as text beside the result; nothing here tests whether it is met.
    line("exec to first frame, answered at once, ms", cell(median("floor", "exec.first")),
         cell(median("drawing", "exec.first")), cell(median("program", "exec.first")),
         compared(median("program", "exec.first"), median("drawing", "exec.first"), true, ""), "<= 1.2 x");
    // The drawing floor's context to first frame is all it does after its
    // answer would come: its texture, its mesh and one frame.
    line("answer to first scene frame, after 1 s, ms", "", cell(median("drawing", "context.bar0")),
         cell(median("waited", "answer.frame")),
         compared(median("waited", "answer.frame"), median("drawing", "context.bar0"), false, "ms"),
         "<= +10 ms");
    line("resident memory in the scene, MB", cell(median("floor", "rss")), cell(median("drawing", "rss")),
         cell(median("program", "rss")),
         compared(median("program", "rss"), median("drawing", "rss"), false, "MB"), "<= +12 MB");
    // No floor has a figure for this, so the comparison and goal columns stay empty.
    line("Enter to first frame, window to full, ms", "", "", cell(median("program", "enter.full")), "", "");
    line("Enter to first frame, full to window, ms", "", "", cell(median("program", "enter.window")), "", "");
    return text + "\n";
}

bool ReadFigures(std::istream& in, const std::string& source, std::vector<FigureLine>* lines,
                 std::string* error) {
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Counted before parsing, so the message gives the 1-based number of the failing line.
        ++number;
        std::istringstream fields(text);
        FigureLine line;
        std::string rest;
        // The read into rest must fail: a fifth field makes the line invalid, while trailing
        // spaces do not. A blank line is an error too, because who cannot be read.
        if (!(fields >> line.who >> line.name >> line.wall >> line.cpu) || (fields >> rest)) {
            *error = source + ":" + std::to_string(number) + ": not \"who name wall cpu\": " + text;
            return false;
        }
        // Lines read before a bad one stay in the list when the function returns false.
        lines->push_back(line);
    }
    return true;
}

bool FormatTables(const std::vector<FigureLine>& figures, int runs, std::string* tables, std::string* error) {
    // Checked before *tables is assigned, so a failure leaves the caller's text as it was.
    if (figures.empty()) {
        *error = "no figures to make tables of";
        return false;
    }
    *tables = StartUpTable(figures, Clock::Wall,
                           "Wall clock: median (range) of " + std::to_string(runs) +
                               " runs; ratio to the floor's first frame, memory and frames to "
                               "the floor's own") +
              StartUpTable(figures, Clock::Processor,
                           "Processor time of the process (all its threads, not the X server): "
                           "median (range); ratio to the floor's");
    return true;
}
