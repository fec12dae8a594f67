// The baked-solids file on a small fixture face: what is written reads back
// float for float, the writer refuses shapes it cannot store exactly, and the
// reader refuses damaged files (cut short, wrong header, counts and indices
// out of range, garbage) without reading out of bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/shared/baked_glyphs.h"

namespace {

// A power of two, so whole multiples of it such as 32 * step are exact floats. 0.1f is no such
// multiple, which is why the writer test uses it as a point off the grid.
const float step = 1.0f / 65536;  // one grid step, em

// A face with code 0 a square of 32 grid steps with one crossing corner, a
// centre point the tessellator added and a fan of four triangles around it;
// code 1 two such squares; every other code empty, with an advance.
BakedFace FixtureFace() {
    // A writable face needs one entry for each of the bakedGlyphCodeCount codes; the writer
    // refuses a face with one fewer. The advances differ from code to code, so glyphs read back in
    // the wrong order would show.
    BakedFace face;
    face.sourceSize = 1234;
    face.sourceHash = 0x0123456789ABCDEFull;
    face.glyphs.resize(bakedGlyphCodeCount);
    for (unsigned code = 0; code < bakedGlyphCodeCount; ++code) {
        face.glyphs[code].advance = 0.25f * code;
        face.glyphs[code].metrics.cellIncX = 0.25f * code;
    }
    // Cap points are the contour points in order, then the added ones. Here the four corners are 0
    // to 3 and the centre is 4, so each triangle of the fan joins two neighbouring corners to
    // index 4. The crossings hold one entry per contour point, and the 1 marks corner 2.
    GlyphShape& square = face.glyphs[0].shape;
    square.contours = {{0, 0, 32 * step, 0, 32 * step, 32 * step, 0, 32 * step}};
    square.crossings = {{0, 0, 1, 0}};
    square.capPoints = square.contours[0];
    square.capPoints.insert(square.capPoints.end(), {16 * step, 16 * step});
    square.capTriangles = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    face.glyphs[0].metrics = GlyphMetricsFloat{32 * step, 32 * step, 0, 32 * step, 0.5f, 0};
    // The cap points of both contours stand one after the other, so the second square's corners
    // are indices 4 to 7. Nothing is added here, which covers a shape whose cap points are exactly
    // its contour points, and negative coordinates as well.
    GlyphShape& pair = face.glyphs[1].shape;
    pair.contours = {{0, 0, 1, 0, 1, 1, 0, 1}, {-2, -2, -1, -2, -1, -1, -2, -1}};
    pair.crossings = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    pair.capPoints = {0, 0, 1, 0, 1, 1, 0, 1, -2, -2, -1, -2, -1, -1, -2, -1};
    pair.capTriangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    return face;
}

std::vector<unsigned char> FixtureBytes() {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(WriteBakedFace(FixtureFace(), &bytes));
    return bytes;
}

// Compares the bits, not the values: == would take 0 and -0 for the same number, and would call a
// NaN different from itself.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameFloats(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameBits(a[i], b[i])) return false;
    return true;
}

// The ASSERT on the number of contours ends this function early, since the loop after it indexes
// both lists with the same c.
void ExpectSameGlyph(const ResolvedGlyph& a, const ResolvedGlyph& b) {
    ASSERT_EQ(a.shape.contours.size(), b.shape.contours.size());
    for (size_t c = 0; c < a.shape.contours.size(); ++c)
        EXPECT_TRUE(SameFloats(a.shape.contours[c], b.shape.contours[c]));
    EXPECT_EQ(a.shape.crossings, b.shape.crossings);
    EXPECT_TRUE(SameFloats(a.shape.capPoints, b.shape.capPoints));
    EXPECT_EQ(a.shape.capTriangles, b.shape.capTriangles);
    EXPECT_TRUE(SameBits(a.advance, b.advance));
    // Walks the metrics as six floats in a row from blackBoxX. A field added to the struct, or put
    // before blackBoxX, has to be reflected in this loop.
    const float* ma = &a.metrics.blackBoxX;
    const float* mb = &b.metrics.blackBoxX;
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(SameBits(ma[i], mb[i])) << "metric " << i;
}

// Header 28 bytes, code 0's seven floats 28: the square's record starts at 56.
const size_t squareContourCount = 56, squarePointCount = 57, squareCrossingCount = 66, squareCrossingGap = 67,
             squareAddedCount = 68, squareAddedX = 69, squareTriangleCount = 77, squareIndices = 78;

// Writes the fixture, reads it back and compares it with a freshly made one, so both sides come
// from the same source. The byte checks at the end tie the offsets above to the real layout:
// between the point count at 57 and the crossing count at 66 lie eight bytes for four points, and
// the two floats of the added point fill 69 to 76.
TEST(BakedFile, ReadsBackWhatWasWritten) {
    std::vector<unsigned char> bytes = FixtureBytes();
    BakedFace read;
    ASSERT_TRUE(ReadBakedFace(bytes.data(), bytes.size(), &read));
    BakedFace face = FixtureFace();
    EXPECT_EQ(read.sourceSize, face.sourceSize);
    EXPECT_EQ(read.sourceHash, face.sourceHash);
    ASSERT_EQ(read.glyphs.size(), bakedGlyphCodeCount);
    for (unsigned code = 0; code < bakedGlyphCodeCount; ++code) {
        SCOPED_TRACE(code);
        ExpectSameGlyph(read.glyphs[code], face.glyphs[code]);
    }
    // The offsets the damage table patches.
    EXPECT_EQ(bytes[squareContourCount], 1);
    EXPECT_EQ(bytes[squarePointCount], 4);
    EXPECT_EQ(bytes[squareCrossingCount], 1);
    // The gap leads to the crossing corner: 2 skips corners 0 and 1 of {0, 0, 1, 0}.
    EXPECT_EQ(bytes[squareCrossingGap], 2);
    EXPECT_EQ(bytes[squareAddedCount], 1);
    EXPECT_EQ(bytes[squareTriangleCount], 4);
}

// Each case changes a fresh fixture in one respect and expects a refusal. The moved cap point is
// still on the grid, so only its difference from the contour point can be the reason; cap index 5
// is the first one past the square's five points.
TEST(BakedFile, WriterRefusesWhatItCannotStoreExactly) {
    struct Case {
        const char* name;
        void (*damage)(BakedFace*);
    };
    const Case cases[] = {
        {"point off the grid", [](BakedFace* f) { f->glyphs[0].shape.contours[0][0] = 0.1f; }},
        {"cap points not the contour points",
         [](BakedFace* f) { f->glyphs[0].shape.capPoints[0] = 16 * step; }},
        {"cap index out of range", [](BakedFace* f) { f->glyphs[0].shape.capTriangles[2] = 5; }},
        {"contour of two points",
         [](BakedFace* f) {
             // Four floats are two points. The crossings are cut to two as well, so that their
             // size still matches and the short contour itself is what gets refused.
             f->glyphs[1].shape.contours[1].resize(4);
             f->glyphs[1].shape.crossings[1].resize(2);
         }},
        {"crossings of another size", [](BakedFace* f) { f->glyphs[0].shape.crossings[0].pop_back(); }},
        {"advance not finite", [](BakedFace* f) { f->glyphs[3].advance = NAN; }},
        {"too few codes", [](BakedFace* f) { f->glyphs.pop_back(); }},
    };
    for (const Case& c : cases) {
        BakedFace face = FixtureFace();
        c.damage(&face);
        // Starts with three stale bytes, so an empty vector afterwards shows that the refusing
        // writer cleared it rather than left it alone.
        std::vector<unsigned char> bytes(3, 0);
        EXPECT_FALSE(WriteBakedFace(face, &bytes)) << c.name;
        EXPECT_TRUE(bytes.empty()) << c.name;
    }
}

TEST(BakedFile, RefusesDamagedFiles) {
    const std::vector<unsigned char> good = FixtureBytes();
    // Replaces the one byte at the offset by any number of bytes and moves the rest along. It is
    // needed where a count of one byte becomes a longer varint.
    auto patched = [&](size_t at, std::vector<unsigned char> replacement) {
        std::vector<unsigned char> bytes = good;
        bytes.erase(bytes.begin() + static_cast<long>(at));
        bytes.insert(bytes.begin() + static_cast<long>(at), replacement.begin(), replacement.end());
        return bytes;
    };
    // Replaces bytes in place and keeps the length, so every later field stays at its offset. The
    // replacement must fit inside the file.
    auto overwritten = [&](size_t at, std::vector<unsigned char> replacement) {
        std::vector<unsigned char> bytes = good;
        std::copy(replacement.begin(), replacement.end(), bytes.begin() + static_cast<long>(at));
        return bytes;
    };
    std::vector<unsigned char> trailing = good;
    trailing.push_back(0);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // Floats are patched low byte first: 0, 0, 0xC0, 0x7F is a NaN and 0, 0, 0x80, 0x7F is
    // infinity. Varints carry seven bits a byte, low bits first, so 0xFF, 0xFF, 0x03 is 65535, and
    // a fifth byte of 0x7F would need 35 bits. The first cap index is stored with its sign in the
    // lowest bit: 10 reads as 5, one past the five points, and 1 reads as -1.
    const Case cases[] = {
        {"empty", {}},
        {"bad magic", overwritten(0, {'G', 'S', 'O', 'X'})},
        {"other version", overwritten(4, {2, 0})},
        {"other code count", overwritten(6, {255, 0})},
        {"byte after the last code", trailing},
        {"deviation not finite", overwritten(24, {0, 0, 0xC0, 0x7F})},
        {"advance not finite", overwritten(28, {0, 0, 0x80, 0x7F})},
        {"huge contour count", patched(squareContourCount, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
        {"varint beyond 32 bits", patched(squareContourCount, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"contour count beyond the bytes", overwritten(squareContourCount, {0x7F})},
        {"contour of two points", overwritten(squarePointCount, {2})},
        {"point count beyond the bytes", patched(squarePointCount, {0xFF, 0xFF, 0x03})},
        {"more crossings than points", overwritten(squareCrossingCount, {5})},
        {"crossing past the last point", overwritten(squareCrossingGap, {4})},
        {"huge added point count", patched(squareAddedCount, {0xFF, 0xFF, 0x03})},
        {"added point not finite", overwritten(squareAddedX, {0, 0, 0xC0, 0xFF})},
        {"huge triangle count", patched(squareTriangleCount, {0xFF, 0xFF, 0x7F})},
        {"cap index past the points", overwritten(squareIndices, {10})},
        {"cap index below zero", overwritten(squareIndices, {1})},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so the empty glyph list shows that a refused read leaves no half-read
        // or older glyphs behind.
        BakedFace face = FixtureFace();
        EXPECT_FALSE(ReadBakedFace(c.bytes.data(), c.bytes.size(), &face)) << c.name;
        EXPECT_TRUE(face.glyphs.empty()) << c.name;
    }
    BakedFace face;
    // Tries every shorter length from 0 up, so a cut falls inside each field as well as between
    // fields.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(ReadBakedFace(good.data(), size, &face)) << "cut at " << size;
    EXPECT_FALSE(ReadBakedFace(nullptr, 0, &face));
}

// Any single byte set to any of a few values: read or refused, and what is
// read builds solids without going out of range (the address sanitizer
// build sees any stray read).
TEST(BakedFile, GarbledBytesNeverGiveUnsafeShapes) {
    const std::vector<unsigned char> good = FixtureBytes();
    GlyphDrawing drawing;
    // 140 bytes take in the header and all of code 0, and reach into the record of code 1.
    for (size_t at = 0; at < 140; ++at) {
        for (unsigned char value : {0x00, 0x01, 0x05, 0x7F, 0x80, 0xFF}) {
            std::vector<unsigned char> bytes = good;
            bytes[at] = value;
            BakedFace face;
            // Either outcome is fine here. A changed advance, for example, may still be a valid
            // file, and only shapes that were accepted have to hold up below.
            if (!ReadBakedFace(bytes.data(), bytes.size(), &face)) continue;
            for (const ResolvedGlyph& glyph : face.glyphs) {
                PrepareGlyphDrawing(glyph.shape, 0.2f, &drawing);
                // A row is six floats, and the solid's triangles index rows, so every index must
                // stay below this count.
                size_t rows = drawing.solid.rows.size() / 6;
                for (unsigned index : drawing.solid.triangles) ASSERT_LT(index, rows);
            }
        }
    }
}

}  // namespace
