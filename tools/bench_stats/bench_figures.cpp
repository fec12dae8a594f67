// The figures of one benchmark run from its stage log; see bench_figures.h.
#include "bench_figures.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace {

// A stage log becomes named figures in two steps: ReadStageLog parses the text into lines, and
// FiguresOfRun walks them once to record moments, then subtracts pairs of moments. Marks holds the
// moments by name, with a number added where a stage recurs, and Between turns two of them into a
// figure or reports it missing. FormatFigures writes the result as text. Log times are in
// microseconds, figures in milliseconds.
struct Mark {
    double wall;
    double cpu;
};

// The moments a figure is measured between, each the first line of a stage
// or of a numbered occurrence of one ("setup2": the second "setup").
class Marks {
public:
    // Names such as "scene" and "frame" are set again at every frame; since emplace leaves an
    // existing entry alone, they end up meaning the first one.
    void Set(const std::string& name, const StageLine& line) {
        marks.emplace(name, Mark{line.wall, line.cpu});  // the first one stays
    }
    bool Has(const std::string& name) const { return marks.count(name) != 0; }
    // Throws std::out_of_range for an unknown name, so callers ask Has first.
    const Mark& At(const std::string& name) const { return marks.at(name); }

private:
    std::map<std::string, Mark> marks;
};

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Adds the figure from stage a to stage b, or names it as missing.
void Between(const Marks& marks, const char* name, const char* a, const char* b, std::vector<Figure>* figures,
             std::vector<std::string>* missing) {
    if (!marks.Has(a) || !marks.Has(b)) {
        missing->push_back(name);
        return;
    }
    // Microseconds to milliseconds: marks at 1500000 and 4000000 give 2500.
    figures->push_back({name, (marks.At(b).wall - marks.At(a).wall) / 1000,
                        (marks.At(b).cpu - marks.At(a).cpu) / 1000, true});
}

}  // namespace

// Lines are appended, so one vector can take several files in turn. After a failure it still holds
// the lines read before the bad one. An empty line is a failure too.
bool ReadStageLog(std::istream& in, const std::string& source, std::vector<StageLine>* lines,
                  std::string* error) {
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::istringstream fields(text);
        StageLine line;
        std::string word;
        if (!(fields >> line.wall >> line.cpu >> line.stage)) {
            *error = source + ":" + std::to_string(number) + ": not \"wall cpu stage\": " + text;
            return false;
        }
        // A stage of several words keeps them, one space apart ("bar 0.3").
        while (fields >> word) line.stage += " " + word;
        lines->push_back(line);
    }
    return true;
}

std::vector<Figure> FiguresOfRun(const std::vector<StageLine>& lines, std::vector<std::string>* missing) {
    Marks marks;
    // These count the occurrences so far and supply the number in a mark's name.
    int contexts = 0, bars = 0, setups = 0, enters = 0;
    bool waitingForBack = false;
    std::vector<double> frames;
    bool hasRss = false;
    double rssKb = 0, rssAt = 0;
    for (const StageLine& line : lines) {
        const std::string& stage = line.stage;
        if (stage == "exec" || stage == "main" || stage == "question" || stage == "answer" ||
            stage == "context" || StartsWith(stage, "bar "))
            marks.Set(stage, line);
        // "context1" is the first opening's, so "context2" belongs to the window of the first
        // Enter.
        if (stage == "context") marks.Set("context" + std::to_string(++contexts), line);
        // The loading bar of each opening: "bar0.2" is the second window's.
        if (stage == "bar 0") marks.Set("bar0." + std::to_string(++bars), line);
        if (stage == "setup") marks.Set("setup" + std::to_string(++setups), line);
        if (stage == "enter") {
            marks.Set("enter" + std::to_string(++enters), line);
            waitingForBack = true;
        }
        // Takes the number of the latest Enter, which pairs "closed2" with "enter2".
        if (stage == "closed") marks.Set("closed" + std::to_string(enters), line);
        if (stage == "frame") {
            frames.push_back(line.wall);
            marks.Set("frame", line);
            // Holds only between the first and second "setup"; a frame before the first one, or in
            // a log that has none, sets no "scene".
            if (setups == 1) marks.Set("scene", line);
            // The first frame of the window that an Enter opened.
            if (waitingForBack && setups == enters + 1) {
                // The first opening has a setup of its own, so the window of Enter 1 is ready at
                // setup 2. Frames logged after the Enter but before that setup are not taken for
                // the new window's.
                marks.Set("back" + std::to_string(enters), line);
                waitingForBack = false;
            }
        }
        if (StartsWith(stage, "rss ")) {
            std::istringstream kb(stage.substr(4));
            // An unreadable number counts as no memory line; a later "rss" line replaces an
            // earlier one.
            hasRss = static_cast<bool>(kb >> rssKb);
            rssAt = line.wall;
        }
    }

    std::vector<Figure> figures;
    if (marks.Has("question")) {
        // Exec to first frame without the time the question was open.
        if (marks.Has("exec") && marks.Has("answer") && marks.Has("scene")) {
            const Mark &exec = marks.At("exec"), &question = marks.At("question"),
                       &answer = marks.At("answer"), &scene = marks.At("scene");
            // With exec at 0 ms, question at 200, answer at 5200 and scene at 6000, the figure is
            // 200 + 800 = 1000 ms; the 5000 ms of waiting drop out.
            figures.push_back({"exec.first", (question.wall - exec.wall + scene.wall - answer.wall) / 1000,
                               (question.cpu - exec.cpu + scene.cpu - answer.cpu) / 1000, true});
        } else {
            missing->push_back("exec.first");
        }
        // The end is "question" here and "main" for the floor, under one figure name, so that the
        // tables can set the two side by side.
        Between(marks, "exec.main", "exec", "question", &figures, missing);
        Between(marks, "answer.context", "answer", "context", &figures, missing);
        Between(marks, "context.bar0", "context", "bar 0", &figures, missing);
        Between(marks, "bar0.bar3", "bar 0", "bar 0.3", &figures, missing);
        Between(marks, "bar3.bar7", "bar 0.3", "bar 0.7", &figures, missing);
        Between(marks, "bar7.bar10", "bar 0.7", "bar 1", &figures, missing);
        Between(marks, "bar10.setup", "bar 1", "setup1", &figures, missing);
        Between(marks, "setup.frame", "setup1", "scene", &figures, missing);
        Between(marks, "answer.frame", "answer", "scene", &figures, missing);
        Between(marks, "enter.full", "enter1", "back1", &figures, missing);
        Between(marks, "enter.full.close", "enter1", "closed1", &figures, missing);
        // Counts from the new context, not from the Enter, so closing the old window is not in it.
        Between(marks, "enter.full.show", "context2", "bar0.2", &figures, missing);
        Between(marks, "enter.window", "enter2", "back2", &figures, missing);
        Between(marks, "enter.window.close", "enter2", "closed2", &figures, missing);
        Between(marks, "enter.window.show", "context3", "bar0.3", &figures, missing);
    } else {
        // The floor: no question, "main" where the program would ask it, its
        // first frame where the program's loading bar would start.
        Between(marks, "exec.first", "exec", "frame", &figures, missing);
        Between(marks, "exec.main", "exec", "main", &figures, missing);
        Between(marks, "answer.context", "main", "context", &figures, missing);
        Between(marks, "context.bar0", "context", "frame", &figures, missing);
    }
    // The frame rate is counted back from the moment of the memory line, so without that line both
    // figures are missing.
    if (!hasRss) {
        missing->push_back("rss");
        missing->push_back("fps");
        return figures;
    }
    figures.push_back({"rss", rssKb / 1024, 0, false});
    // The window is open at its start and closed at its end: 180 frames within those 3 s give
    // 60.0.
    int recent = 0;
    for (double wall : frames)
        if (wall > rssAt - 3e6 && wall <= rssAt) ++recent;
    figures.push_back({"fps", recent / 3.0, 0, false});
    return figures;
}

// A figure without processor time still gets a 0 in the last column, because ReadFigures demands
// four fields on a line. Lines longer than the buffer are cut off.
std::string FormatFigures(const std::string& who, const std::vector<Figure>& figures) {
    std::string text;
    char line[256];
    for (const Figure& figure : figures) {
        if (figure.hasCpu)
            std::snprintf(line, sizeof line, "%s %s %.1f %.1f\n", who.c_str(), figure.name.c_str(),
                          figure.wall, figure.cpu);
        else
            std::snprintf(line, sizeof line, "%s %s %.1f 0\n", who.c_str(), figure.name.c_str(), figure.wall);
        text += line;
    }
    return text;
}
