// The command-line options: which arguments print the usage, the version or
// the unknown-option line, on which stream, with which exit status, and
// which leave the program to start.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Keeps the two streams apart, so a case can require text on one and nothing at all on the other.
struct Answer {
    int status;
    std::string out;
    std::string err;
};

// Takes over the file: it is closed at the end, which also deletes it when it came from tmpfile,
// so a stream can be read back just once. The rewind is needed because the writer leaves the
// position at the end of its text.
std::string ReadBack(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    return text;
}

Answer AnswerFor(std::vector<const char*> arguments) {
    // The program's name takes slot 0 as in a real argv, so an empty list still gives a count of
    // 1. The vector is a copy, which leaves the case's own list without the name.
    arguments.insert(arguments.begin(), "solvinter");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int status = AnswerCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err);
    return {status, ReadBack(out), ReadBack(err)};
}

enum class Expect { Start, Usage, Version, Unknown };

struct Case {
    std::vector<const char*> arguments;
    Expect expect;
};

TEST(CommandLineTest, EachArgumentListGetsItsAnswer) {
    const Case cases[] = {
        {{}, Expect::Start},
        {{"somefile"}, Expect::Start},      // not an option: ignored
        {{"-"}, Expect::Start},             // a lone dash is not an option either
        {{"--", "--help"}, Expect::Start},  // nothing after "--" is an option
        {{"--help"}, Expect::Usage},
        {{"-h"}, Expect::Usage},
        {{"somefile", "--help"}, Expect::Usage},
        {{"--help", "--bogus"}, Expect::Usage},  // the first option decides
        {{"--version"}, Expect::Version},
        {{"--bogus"}, Expect::Unknown},
        {{"-x"}, Expect::Unknown},
        {{"--help=1"}, Expect::Unknown},
        {{"--bogus", "--help"}, Expect::Unknown},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments) shown += std::string(" ") + argument;
        SCOPED_TRACE("solvinter" + shown);
        Answer answer = AnswerFor(c.arguments);
        switch (c.expect) {
            case Expect::Start:
                EXPECT_EQ(answer.status, commandLineGoesOn);
                EXPECT_EQ(answer.out, "");
                EXPECT_EQ(answer.err, "");
                break;
            case Expect::Usage:
                EXPECT_EQ(answer.status, 0);
                // Searching backwards from position 0 can match only at the very start, so this is
                // a prefix test.
                EXPECT_EQ(answer.out.rfind("Usage: solvinter", 0), 0u) << answer.out;
                EXPECT_EQ(answer.err, "");
                break;
            case Expect::Version:
                EXPECT_EQ(answer.status, 0);
                // The match must cover the whole output: "solvinter 1.2.3" and its newline pass,
                // while "solvinter 1.2" or a second line fails.
                EXPECT_TRUE(std::regex_match(answer.out, std::regex("solvinter [0-9]+\\.[0-9]+\\.[0-9]+\n")))
                    << answer.out;
                EXPECT_EQ(answer.err, "");
                break;
            case Expect::Unknown:
                EXPECT_EQ(answer.status, 2);
                EXPECT_EQ(answer.out, "");
                // One line that names the option and points to --help.
                EXPECT_TRUE(std::regex_match(answer.err, std::regex("solvinter: [^\n]*--help[^\n]*\n")))
                    << answer.err;
                // Looks for the first argument, so a row that expects Unknown must put the unknown
                // option first, as "--bogus" stands before "--help" in the last row.
                EXPECT_NE(answer.err.find(c.arguments[0]), std::string::npos) << answer.err;
                break;
        }
    }
}

TEST(CommandLineTest, UsageNamesTheKeysTheDataFolderAndEveryExitStatus) {
    std::string usage = AnswerFor({"--help"}).out;
    // The parts are plain substrings and their spaces count: "  2 " needs two spaces before the
    // digit and one after, so the 2 inside "128" cannot satisfy it.
    for (const char* part :
         {"Escape", "Enter", "F ", "data/", "--version", "  0 ", "  1 ", "  2 ", "128 + the signal's number"})
        EXPECT_NE(usage.find(part), std::string::npos) << "the usage does not mention \"" << part << "\"";
}

}  // namespace
