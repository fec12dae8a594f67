// The page's outline glyphs (platform/web/glyph_lists_web.cpp) built
// natively over Mesa: the font is the baked file or nothing, and its lists
// draw, pixel for pixel, what the Linux service's lists of the same face draw.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/baked_glyphs.h"
#include "tests/baked_glyphs/glyph_list_pixels.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector and no error, so callers check for emptiness
// or compare the size.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream closes on return, so the bytes are in place before the
// next attempt to open the font.
void WriteAll(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs each test in a folder of its own, as the page's folder.
class WebGlyphLists : public ::testing::Test {
protected:
    fs::path previous, folder;

    // The font is looked for under fonts/ in the current folder, hence the move into a folder of
    // the test's own. The process id keeps test programs running side by side apart, and
    // remove_all clears what an earlier run with the same id may have left.
    void SetUp() override {
        previous = fs::current_path();
        folder = fs::temp_directory_path() / ("web_glyph_lists_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "fonts");
        fs::current_path(folder);
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so the process is never left with a current folder
        // that no longer exists.
        fs::current_path(previous);
        fs::remove_all(folder);
    }
};

// Puts one bad thing after another at the same path and expects null each time, then the whole
// file. Since all of it happens in one process, the last step also shows that earlier refusals are
// not remembered.
TEST_F(WebGlyphLists, NoFontWithoutAWholeBakedFile) {
    const std::vector<unsigned char> committed = ReadAll(COMMITTED_SOLIDS);
    ASSERT_FALSE(committed.empty());
    const fs::path file = folder / "fonts" / "LiberationSans-Regular.solids";
    EXPECT_EQ(PlatformCreateFont("Arial"), nullptr) << "no file";
    WriteAll(file, std::vector<unsigned char>(committed.begin(), committed.begin() + committed.size() / 2));
    EXPECT_EQ(PlatformCreateFont("Arial"), nullptr) << "cut short";
    WriteAll(file, {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    EXPECT_EQ(PlatformCreateFont("Arial"), nullptr) << "garbage";
    // The file has to go first, as a folder cannot be made at a path that is taken.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(PlatformCreateFont("Arial"), nullptr) << "a folder";
    fs::remove(file);
    WriteAll(file, committed);
    // A different name on purpose: the face asked for does not matter, only the baked file does.
    FontHandle font = PlatformCreateFont("Any Face");
    EXPECT_NE(font, nullptr);
    PlatformDeleteFont(font);
}

// Follows the selection through its states: none, selected, deselected, then deleted while
// selected. Selecting returns the font that was selected before, which is how the test sees that
// null comes first and font later. The metrics pointer may be null.
TEST_F(WebGlyphLists, RecordsNothingWithoutASelectedFont) {
    WriteAll(folder / "fonts" / "LiberationSans-Regular.solids", ReadAll(COMMITTED_SOLIDS));
    OffscreenGl gl;
    ASSERT_TRUE(gl.Ready());
    EXPECT_FALSE(PlatformUseFontOutlines(nullptr, 0, 256, 1, 0.0f, 0.2f, GlyphFormatPolygons, nullptr));
    FontHandle font = PlatformCreateFont("Arial");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(PlatformSelectFont(nullptr, font), nullptr);
    EXPECT_TRUE(
        PlatformUseFontOutlines(nullptr, 0, 1, glGenLists(1), 0.0f, 0.2f, GlyphFormatPolygons, nullptr));
    EXPECT_EQ(PlatformSelectFont(nullptr, nullptr), font);
    EXPECT_FALSE(PlatformUseFontOutlines(nullptr, 0, 256, 1, 0.0f, 0.2f, GlyphFormatPolygons, nullptr));
    // A deleted font is no longer selected.
    PlatformSelectFont(nullptr, font);
    PlatformDeleteFont(font);
    EXPECT_FALSE(PlatformUseFontOutlines(nullptr, 0, 256, 1, 0.0f, 0.2f, GlyphFormatPolygons, nullptr));
}

// Has the Linux lists drawn by a separate program into a file, then draws the web lists here with
// the same DrawGlyphLists and compares the results.
TEST_F(WebGlyphLists, DrawWhatTheLinuxListsOfTheFaceDraw) {
    const std::vector<unsigned char> committed = ReadAll(COMMITTED_SOLIDS);
    BakedFace baked;
    ASSERT_TRUE(ReadBakedFace(committed.data(), committed.size(), &baked));
    const std::vector<unsigned char> font = ReadAll(SHIPPED_FONT);
    // A missing font reads as zero bytes and so ends up in the skip too. Without this check, a
    // different release of the font would look like a fault in the lists.
    if (font.size() != baked.sourceSize || BakedSourceHash(font.data(), font.size()) != baked.sourceHash)
        GTEST_SKIP() << SHIPPED_FONT << " is missing or not the file " << COMMITTED_SOLIDS
                     << " was baked from";
    const fs::path linuxPicture = folder / "linux.pixels";
    // The quotes keep paths with spaces together as single arguments.
    const std::string command =
        std::string("'") + LINUX_LIST_PIXELS + "' '" + linuxPicture.string() + "' '" + SHIPPED_FONT + "'";
    // Any other exit status fails the test, including the program's 77 for a font it cannot open.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<unsigned char> expected = ReadAll(linuxPicture.string());

    WriteAll(folder / "fonts" / "LiberationSans-Regular.solids", committed);
    // Must be current before glGenLists and before any list is recorded, and must outlive the
    // drawing.
    OffscreenGl gl;
    ASSERT_TRUE(gl.Ready());
    FontHandle face = PlatformCreateFont("Arial");
    ASSERT_NE(face, nullptr);
    PlatformSelectFont(nullptr, face);
    std::vector<GlyphMetricsFloat> polygons(256), lines(256);
    GLuint polygonBase = glGenLists(256), lineBase = glGenLists(256);
    ASSERT_TRUE(PlatformUseFontOutlines(nullptr, 0, 256, polygonBase, 0.0f, 0.2f, GlyphFormatPolygons,
                                        polygons.data()));
    ASSERT_TRUE(
        PlatformUseFontOutlines(nullptr, 0, 256, lineBase, 0.0f, 0.2f, GlyphFormatLines, lines.data()));
    const std::vector<unsigned char> picture =
        DrawGlyphLists(polygonBase, lineBase, polygons.data(), lines.data());
    PlatformSelectFont(nullptr, nullptr);
    PlatformDeleteFont(face);

    // Checked first because the loop reads expected at picture's indices.
    ASSERT_EQ(picture.size(), expected.size());
    size_t lit = 0, differing = 0;
    // Steps over four bytes at a time: one pixel, or in the tail one float of the metrics. The
    // alpha byte counts for a difference but not for lit, since the background is opaque black.
    for (size_t i = 0; i < picture.size(); i += 4) {
        lit += picture[i] || picture[i + 1] || picture[i + 2];
        differing += picture[i] != expected[i] || picture[i + 1] != expected[i + 1] ||
                     picture[i + 2] != expected[i + 2] || picture[i + 3] != expected[i + 3];
    }
    EXPECT_EQ(differing, 0u) << "of " << picture.size() / 4 << " pixels (and metrics) differ";
    // Not two empty pictures: the glyphs cover a good part of it.
    EXPECT_GT(lit, 20000u);
}

}  // namespace
