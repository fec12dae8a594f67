// The solids the browser draws are the Linux build's: Liberation Sans baked,
// written and read back gives, code by code, the shape, advance and metrics
// the Linux service resolves, and so the same drawing arrays and meshes; and
// the committed file is what the tool bakes from the installed font today.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/linux/glyph_outlines.h"
#include "tools/bake_verse_font/verse_font_baker.h"

namespace {

// The elements are compared as raw memory, so T must be a plain type without padding. The check
// for empty keeps memcmp from being given the null pointers an empty vector may have.
template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameMetrics(const GlyphMetricsFloat& a, const GlyphMetricsFloat& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Takes the font through the whole chain of bake, write and read, then resolves each code again
// from the font itself and compares the two. The font bytes are loaded first, both to skip where
// the font is absent and to check the size and hash recorded in the file.
TEST(BakedFont, ReadBackIsWhatTheLinuxServiceResolves) {
    std::vector<unsigned char> fontBytes;
    if (!ReadFontFileBytes(shippedVerseFontPath, &fontBytes))
        GTEST_SKIP() << shippedVerseFontPath << " is not installed (Debian's fonts-liberation2)";
    BakedFace baked;
    std::string error;
    ASSERT_TRUE(BakeVerseFont(shippedVerseFontPath, 0, verseGlyphDeviation, &baked, &error)) << error;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(WriteBakedFace(baked, &bytes));
    BakedFace read;
    ASSERT_TRUE(ReadBakedFace(bytes.data(), bytes.size(), &read));
    EXPECT_EQ(read.sourceSize, fontBytes.size());
    EXPECT_EQ(read.sourceHash, BakedSourceHash(fontBytes.data(), fontBytes.size()));

    // A second, independent way to the same glyphs: this handle goes to the Linux service, while
    // the read face came only from the bytes. Both use verseGlyphDeviation, since curves flattened
    // to another tolerance would give other points.
    FontHandle font = OpenFontFile(shippedVerseFontPath, 0);
    ASSERT_NE(font, nullptr);
    GlyphDrawing fromFile, fromFont;
    unsigned withInk = 0;
    for (unsigned code = 0; code < bakedGlyphCodeCount; ++code) {
        SCOPED_TRACE(code);
        const ResolvedGlyph& glyph = read.glyphs[code];
        ResolvedGlyph fresh;
        ASSERT_TRUE(ResolveFontGlyph(font, static_cast<unsigned char>(code), verseGlyphDeviation, &fresh));
        EXPECT_TRUE(SameMetrics(glyph.metrics, fresh.metrics));
        EXPECT_EQ(std::memcmp(&glyph.advance, &fresh.advance, sizeof(float)), 0);
        EXPECT_EQ(glyph.shape.crossings, fresh.shape.crossings);
        EXPECT_EQ(glyph.shape.capTriangles, fresh.shape.capTriangles);
        EXPECT_TRUE(SameBytes(glyph.shape.capPoints, fresh.shape.capPoints));
        // The arrays the lists are recorded from, at the verse's extrusion.
        PrepareGlyphDrawing(glyph.shape, 0.2f, &fromFile);
        PrepareGlyphDrawing(fresh.shape, 0.2f, &fromFont);
        EXPECT_TRUE(SameBytes(fromFile.vertices, fromFont.vertices));
        EXPECT_EQ(fromFile.capVertexCount, fromFont.capVertexCount);
        EXPECT_EQ(fromFile.strips, fromFont.strips);
        // And the service's own mesh of the code, contours for the line format.
        GlyphMesh mesh;
        ASSERT_TRUE(BuildGlyphMesh(font, static_cast<unsigned char>(code), verseGlyphDeviation, 0.2f, &mesh));
        std::vector<float> extruded;
        // Extrudes the shape read from the file and expects the very vertices that the service
        // built straight from the font.
        ExtrudeGlyphShape(glyph.shape, 0.2f, &extruded);
        EXPECT_TRUE(SameBytes(extruded, mesh.vertices));
        ASSERT_EQ(glyph.shape.contours.size(), mesh.contours.size());
        for (size_t c = 0; c < mesh.contours.size(); ++c)
            EXPECT_TRUE(SameBytes(glyph.shape.contours[c], mesh.contours[c]));
        EXPECT_TRUE(SameMetrics(glyph.metrics, mesh.metrics));
        // Codes without cap triangles, such as the space, are left out. The count guards against a
        // run where every glyph is empty on both sides and all the comparisons above agree on
        // nothing.
        if (!glyph.shape.capTriangles.empty()) ++withInk;
    }
    PlatformDeleteFont(font);
    // Latin, Cyrillic and the punctuation between: far more than a few codes drew.
    EXPECT_GT(withInk, 150u);
}

// Works in two steps: the committed file must be readable, and then, if the installed font is the
// one it was baked from, a new bake must give the same bytes.
TEST(BakedFont, CommittedFileIsWhatTheToolBakesNow) {
    std::ifstream file(COMMITTED_SOLIDS, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    std::vector<unsigned char> committed((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
    BakedFace header;
    // Comes before the check for the font, so a damaged or missing committed file fails even on a
    // machine where the rest is skipped.
    ASSERT_TRUE(ReadBakedFace(committed.data(), committed.size(), &header)) << COMMITTED_SOLIDS;
    std::vector<unsigned char> fontBytes;
    if (!ReadFontFileBytes(shippedVerseFontPath, &fontBytes))
        GTEST_SKIP() << shippedVerseFontPath << " is not installed (Debian's fonts-liberation2)";
    const uint64_t hash = BakedSourceHash(fontBytes.data(), fontBytes.size());
    // Another release of the font gives other outlines, so a difference in bytes would say nothing
    // about the tool. The size and hash in the header tell the two situations apart. In the
    // message, std::dec is needed because std::hex stays in force on the stream.
    if (fontBytes.size() != header.sourceSize || hash != header.sourceHash)
        GTEST_SKIP() << COMMITTED_SOLIDS << " was baked from another " << shippedVerseFontPath << " ("
                     << header.sourceSize << " bytes, hash " << std::hex << header.sourceHash
                     << "); the installed one is " << std::dec << fontBytes.size() << " bytes, hash "
                     << std::hex << hash;
    BakedFace baked;
    std::string error;
    ASSERT_TRUE(BakeVerseFont(shippedVerseFontPath, 0, verseGlyphDeviation, &baked, &error)) << error;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(WriteBakedFace(baked, &bytes));
    // Compared inside EXPECT_TRUE, so that a failure prints the advice and not the contents of two
    // long vectors.
    EXPECT_TRUE(bytes == committed) << COMMITTED_SOLIDS
                                    << " is not what bake_verse_font writes now; regenerate it (README)";
}

}  // namespace
