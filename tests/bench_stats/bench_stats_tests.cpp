// Tests of the start-up benchmark's analysis: the median and range over the
// runs (odd and even counts, ties, one run, none), the ratio of medians,
// the figures of a run from a small stage log of each kind, and the table
// rows built from them, including the clear error for no figures.
#include <gtest/gtest.h>

#include <sstream>

#include "bench_figures.h"
#include "bench_statistics.h"
#include "bench_tables.h"

namespace {

TEST(BenchStatistics, MedianAndRange) {
    struct Case {
        const char* name;
        std::vector<double> values;
        double median, low, high;
    };
    const Case cases[] = {
        {"odd count, unsorted", {30.5, 10.0, 20.0}, 20.0, 10.0, 30.5},
        {"even count: mean of the middle two", {4.0, 1.0, 3.0, 2.0}, 2.5, 1.0, 4.0},
        {"ties in the middle", {2.0, 9.0, 2.0, 2.0, 1.0}, 2.0, 1.0, 9.0},
        {"even count with tied middle", {5.0, 1.0, 5.0, 7.0}, 5.0, 1.0, 7.0},
        {"one run", {7.3}, 7.3, 7.3, 7.3},
        // Numbers, not text: 10 sorts after 9.5.
        {"two digits against one", {9.5, 10.0, 100.0}, 10.0, 9.5, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Spread> spread = Summarise(c.values);
        ASSERT_TRUE(spread.has_value());
        EXPECT_DOUBLE_EQ(spread->median, c.median);
        EXPECT_DOUBLE_EQ(spread->low, c.low);
        EXPECT_DOUBLE_EQ(spread->high, c.high);
    }
    EXPECT_FALSE(Median({}).has_value());
    EXPECT_FALSE(Summarise({}).has_value());
}

TEST(BenchStatistics, RatioOfMedians) {
    EXPECT_DOUBLE_EQ(*RatioOfMedians({30, 10, 20}, {4, 5, 6, 100}), 20.0 / 5.5);
    EXPECT_FALSE(RatioOfMedians({}, {1}).has_value());
    EXPECT_FALSE(RatioOfMedians({1}, {}).has_value());
    EXPECT_FALSE(RatioOfMedians({1}, {0, 0, 5}).has_value());  // median 0: no ratio
}

std::vector<StageLine> Log(const std::string& text) {
    std::istringstream in(text);
    std::vector<StageLine> lines;
    std::string error;
    EXPECT_TRUE(ReadStageLog(in, "log", &lines, &error)) << error;
    return lines;
}

// The figures of a run by name, wall and processor time.
std::map<std::string, std::pair<double, double>> ByName(const std::vector<Figure>& figures) {
    std::map<std::string, std::pair<double, double>> named;
    for (const Figure& figure : figures) named[figure.name] = {figure.wall, figure.cpu};
    return named;
}

// One run of the program: the question open 2 s (left out of exec to first
// frame), a first window, Enter to full screen and Enter back; frames keep
// coming after the memory is read (the line the script appends last).
const char programLog[] =
    "1000000 0 exec\n"
    "1050000 20000 question\n"
    "3050000 21000 answer\n"
    "3100000 40000 context\n"
    "3110000 41000 bar 0\n"
    "3200000 90000 bar 0.3\n"
    "3300000 130000 bar 0.7\n"
    "3400000 170000 bar 1\n"
    "3500000 200000 setup\n"
    "3520000 210000 frame\n"
    "3540000 215000 frame\n"
    "4000000 220000 enter\n"
    "4010000 221000 closed\n"
    "4100000 240000 context\n"
    "4110000 241000 bar 0\n"
    "4150000 250000 bar 0.3\n"
    "4200000 260000 bar 0.7\n"
    "4300000 270000 bar 1\n"
    "4400000 280000 setup\n"
    "4420000 290000 frame\n"
    "5000000 300000 enter\n"
    "5030000 301000 closed\n"
    "5100000 310000 context\n"
    "5120000 311000 bar 0\n"
    "5200000 320000 bar 0.3\n"
    "5300000 330000 bar 0.7\n"
    "5400000 340000 bar 1\n"
    "5500000 350000 setup\n"
    "5600000 360000 frame\n"
    "8000000 400000 frame\n"
    "9000000 410000 frame\n"
    "11000000 420000 frame\n"
    "11100000 430000 frame\n"
    "11000000 0 rss 102400\n";

TEST(BenchFigures, ProgramRun) {
    std::vector<std::string> missing;
    auto figures = ByName(FiguresOfRun(Log(programLog), &missing));
    EXPECT_TRUE(missing.empty());
    struct Case {
        const char* name;
        double wall, cpu;  // ms
    };
    const Case cases[] = {
        {"exec.first", 50 + 470, 20 + 189},  // exec to question, answer to first frame
        {"exec.main", 50, 20},
        {"answer.context", 50, 19},
        {"context.bar0", 10, 1},
        {"bar0.bar3", 90, 49},  // the first window's loading bar, not a later one's
        {"bar10.setup", 100, 30},
        {"setup.frame", 20, 10},
        {"answer.frame", 470, 189},
        {"enter.full", 420, 70},  // to the first frame after the second setup
        {"enter.full.close", 10, 1},
        {"enter.full.show", 10, 1},
        {"enter.window", 600, 60},
        {"enter.window.close", 30, 1},
        {"enter.window.show", 20, 1},
        {"rss", 100, 0},
        {"fps", 2.0 / 3, 0},  // of the frames at 8, 9 and 11 s, two are in (8 s, 11 s]
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(figures.count(c.name), 1u);
        EXPECT_NEAR(figures[c.name].first, c.wall, 1e-9);
        EXPECT_NEAR(figures[c.name].second, c.cpu, 1e-9);
    }
}

TEST(BenchFigures, FloorRunAndMissingStages) {
    std::vector<std::string> missing;
    auto floor = ByName(FiguresOfRun(Log("1000000 0 exec\n"
                                         "1040000 5000 main\n"
                                         "1090000 30000 context\n"
                                         "1100000 32000 frame\n"
                                         "1200000 33000 frame\n"
                                         "11000000 0 rss 20480\n"),
                                     &missing));
    EXPECT_TRUE(missing.empty());
    EXPECT_NEAR(floor["exec.first"].first, 100, 1e-9);
    EXPECT_NEAR(floor["exec.main"].second, 5, 1e-9);
    EXPECT_NEAR(floor["answer.context"].first, 50, 1e-9);
    EXPECT_NEAR(floor["context.bar0"].first, 10, 1e-9);
    EXPECT_NEAR(floor["rss"].first, 20, 1e-9);
    EXPECT_NEAR(floor["fps"].first, 0, 1e-9);  // no frame in the 3 s before

    // A run cut short after its first window: the Enter figures and the
    // memory are named as missing, the others are still there.
    std::string cut(programLog, std::string(programLog).find("4000000 220000 enter"));
    auto figures = FiguresOfRun(Log(cut), &missing);
    EXPECT_EQ(missing,
              (std::vector<std::string>{"enter.full", "enter.full.close", "enter.full.show", "enter.window",
                                        "enter.window.close", "enter.window.show", "rss", "fps"}));
    EXPECT_EQ(figures.size(), 10u);
    EXPECT_EQ(FormatFigures("program", {figures[0]}), "program exec.first 520.0 209.0\n");
}

TEST(BenchFigures, ReadsOnlyWellFormedLogs) {
    struct Case {
        const char* text;
        bool good;
    };
    const Case cases[] = {
        {"", true},
        {"1 2 bar 0.3\n", true},
        {"1 2\n", false},
        {"abc 2 exec\n", false},
        {"1 0 exec\n\n", false},  // an empty line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        std::vector<StageLine> lines;
        std::string error;
        EXPECT_EQ(ReadStageLog(in, "run.log", &lines, &error), c.good);
        if (!c.good) {
            EXPECT_EQ(error.rfind("run.log:", 0), 0u) << error;
        }
    }
}

std::vector<FigureLine> Figures(const std::string& text) {
    std::istringstream in(text);
    std::vector<FigureLine> lines;
    std::string error;
    EXPECT_TRUE(ReadFigures(in, "figures", &lines, &error)) << error;
    return lines;
}

// The line of the table whose label is this.
std::string Row(const std::string& table, const std::string& label) {
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, label.size() + 2, label + "  ") == 0) return line;
    return "";
}

TEST(BenchTables, RowsOfBothClocks) {
    std::string tables, error;
    ASSERT_TRUE(FormatTables(Figures("floor exec.first 100.0 20.0\n"
                                     "program exec.first 250.0 90.0\n"
                                     "floor rss 20.0 0\n"
                                     "program rss 55.5 0\n"
                                     "floor fps 300.0 0\n"
                                     "program fps 150.0 0\n"
                                     "floor exec.first 120.0 30.0\n"
                                     "program exec.first 200.0 60.0\n"
                                     "program enter.full 310.0 50.0\n"),
                             2, &tables, &error))
        << error;
    size_t processor = tables.find("Processor time");
    ASSERT_NE(processor, std::string::npos);
    std::string wall = tables.substr(0, processor), cpu = tables.substr(processor);
    EXPECT_EQ(wall.rfind("Wall clock: median (range) of 2 runs;", 0), 0u);
    // Medians of two runs, the range, the ratio to the floor's first frame
    // (110 ms wall, 25 ms processor) and the target on the wall clock only.
    // Column widths as docs/benchmark.md shows them, trailing spaces included.
    const std::pair<std::string, const char*> rows[] = {
        {wall,
         "exec to first frame                            110.0 ( 100.0-120.0 )    "
         "225.0 ( 200.0-250.0 )   2.05 x    "},
        {cpu,
         "exec to first frame                             25.0 (  20.0-30.0  )     "
         "75.0 (  60.0-90.0  )   3.00 x    "},
        {wall,
         "Enter to first scene frame, window to full                              "
         "310.0 ( 310.0-310.0 )   2.82 x    <= 2.5 x"},
        {cpu,
         "Enter to first scene frame, window to full                               "
         "50.0 (  50.0-50.0  )   2.00 x    "},
        // No figure on either side: an empty row, no ratio.
        {wall,
         "  bar 0 to 0.3: verse font                                               "
         "                                 "},
        {wall,
         "resident memory after 10 s, MB                  20.0 (  20.0-20.0  )     "
         "55.5 (  55.5-55.5  )  +35.5 MB   <= +40 MB"},
        {wall,
         "frames per second, the 3 s before              300.0 ( 300.0-300.0 )    "
         "150.0 ( 150.0-150.0 )  0.500 x    "},
    };
    for (const auto& [table, row] : rows) {
        std::string label(row, std::string(row).find("  ", 2));
        EXPECT_EQ(Row(table, label), row);
    }
    EXPECT_EQ(Row(cpu, "resident memory after 10 s, MB"), "");
    EXPECT_EQ(tables.substr(tables.size() - 2), "\n\n");
}

TEST(BenchTables, GoalsAgainstTheDrawingFloor) {
    std::string goals =
        FormatGoals(Figures("floor exec.first 40.0 0\n"
                            "drawing exec.first 80.0 0\n"
                            "drawing exec.first 60.0 0\n"
                            "program exec.first 84.0 0\n"
                            "drawing context.bar0 30.0 0\n"
                            "waited answer.frame 45.5 0\n"
                            "program answer.frame 99.0 0\n"
                            "drawing rss 100.0 0\n"
                            "program rss 110.5 0\n"
                            "program enter.full 61.0 0\n"));
    // The ratio and differences are to the drawing floor's medians; the
    // answer row is the run that waited, not the one answered at once.
    const char* rows[] = {
        "exec to first frame, answered at once, ms      40.0        70.0           84.0       1.20 x       "
        "<= 1.2 x",
        "answer to first scene frame, after 1 s, ms                 30.0           45.5       +15.5 ms     "
        "<= +10 ms",
        "resident memory in the scene, MB                           100.0          110.5      +10.5 MB     "
        "<= +12 MB",
        "Enter to first frame, window to full, ms                                  61.0                    ",
        "Enter to first frame, full to window, ms                                                          ",
    };
    for (const char* row : rows) {
        std::string label(row, std::string(row).find("  "));
        EXPECT_EQ(Row(goals, label), row);
    }
}

TEST(BenchTables, ClearErrors) {
    std::string tables, error;
    EXPECT_FALSE(FormatTables({}, 5, &tables, &error));
    EXPECT_EQ(error, "no figures to make tables of");

    std::istringstream in("floor rss 20.0 0\nprogram rss 55.5\n");
    std::vector<FigureLine> lines;
    EXPECT_FALSE(ReadFigures(in, "figures", &lines, &error));
    EXPECT_EQ(error, "figures:2: not \"who name wall cpu\": program rss 55.5");
}

}  // namespace
