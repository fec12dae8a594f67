// Writing and reading the baked glyph solids (baked_glyphs.h). The reader
// takes nothing on trust: each count is capped before anything is sized
// from it, each index is checked against what it points into, each float
// must be finite, and the file must end where its last code does.
#include "platform/shared/baked_glyphs.h"

#include <cmath>
#include <cstring>

namespace {

// The four bytes open each file; ReadBakedFace compares them before it looks at anything else.
const unsigned char bakedMagic[4] = {'G', 'S', 'O', 'L'};
// The reader accepts this number alone, so a change to the byte layout needs a new one, or older
// files would be decoded under the wrong rules.
const unsigned bakedVersion = 1;
// Grid steps per em: the resolved points are whole steps (Clipper's grid).
const double gridPerEm = 65536.0;
// Farthest grid coordinate stored, 16384 em: steps then fit 32 bits.
const int64_t gridLimit = int64_t(1) << 30;
// Per code: caps far above any real glyph, so a count read from a damaged
// file cannot make the reader allocate or loop without end.
const uint32_t maxContours = 4096;
// The contours of a glyph share this one budget, and the added cap points get what the contours
// leave of it.
const uint32_t maxPoints = 65535;  // contour points and added cap points
const uint32_t maxTriangles = 4 * 65536;

// --- writing ---------------------------------------------------------------

void PutU16(std::vector<unsigned char>* out, unsigned value) {
    out->push_back(static_cast<unsigned char>(value));
    out->push_back(static_cast<unsigned char>(value >> 8));
}

// Low byte first whatever the machine's own byte order, which is how Reader::U64 puts the bytes
// together again.
void PutU32(std::vector<unsigned char>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<unsigned char>(value >> shift));
}

void PutU64(std::vector<unsigned char>* out, uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) out->push_back(static_cast<unsigned char>(value >> shift));
}

// Stores the bit pattern rather than a rounded text or grid value, so the float reads back
// exactly.
void PutFloat(std::vector<unsigned char>* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

// Seven bits to a byte, lowest first, with the top bit set on every byte but the last. 300 becomes
// 0xAC 0x02: its low seven bits 0x2C with the top bit added, then 300 >> 7 = 2. Values below 128
// take one byte, the largest 32-bit value five.
void PutVarint(std::vector<unsigned char>* out, uint32_t value) {
    while (value >= 0x80) {
        out->push_back(static_cast<unsigned char>(value | 0x80));
        value >>= 7;
    }
    out->push_back(static_cast<unsigned char>(value));
}

// Folds the sign into the lowest bit so that small steps either way make short varints: 0, -1, 1,
// -2 become 0, 1, 2, 3. Reader::Step undoes it.
uint32_t ZigZag(int64_t step) { return static_cast<uint32_t>(step < 0 ? ((-step) << 1) - 1 : step << 1); }

// Unlike ==, this tells -0.0f from 0.0f, which matters where a float must come back bit for bit.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The grid coordinate of a resolved coordinate, when reading it back gives
// the very same float.
bool ToGrid(float value, int64_t* grid) {
    double scaled = static_cast<double>(value) * gridPerEm;  // exact: a power of two
    if (!std::isfinite(scaled) || std::fabs(scaled) > static_cast<double>(gridLimit)) return false;
    *grid = static_cast<int64_t>(scaled);
    // 0.5 gives step 32768 and passes; 0.1f gives about 6553.6, which is no whole step, and fails.
    // Negative zero passes the first test but fails the second, since the integer 0 reads back as
    // positive zero.
    return static_cast<double>(*grid) == scaled &&
           SameBits(static_cast<float>(static_cast<double>(*grid) / gridPerEm), value);
}

// Appends one glyph in the order ReadGlyph consumes it: metrics, contours, crossings, added cap
// points, triangles. A false return can leave half a glyph in out; WriteBakedFace then clears the
// whole buffer.
bool PutGlyph(const ResolvedGlyph& glyph, std::vector<unsigned char>* out) {
    const GlyphShape& shape = glyph.shape;
    const GlyphMetricsFloat& m = glyph.metrics;
    for (float value :
         {glyph.advance, m.blackBoxX, m.blackBoxY, m.originX, m.originY, m.cellIncX, m.cellIncY}) {
        if (!std::isfinite(value)) return false;
        PutFloat(out, value);
    }
    if (shape.contours.size() > maxContours || shape.crossings.size() != shape.contours.size()) return false;
    PutVarint(out, static_cast<uint32_t>(shape.contours.size()));
    size_t pointCount = 0;
    // Carried on from one contour to the next, so the first point of a contour is a step from the
    // last point of the one before. ReadGlyph keeps its x and y across contours in the same way.
    int64_t lastX = 0, lastY = 0;
    std::vector<uint32_t> crossingPoints;
    for (size_t c = 0; c < shape.contours.size(); ++c) {
        const std::vector<float>& contour = shape.contours[c];
        size_t n = contour.size() / 2;
        if (contour.size() % 2 != 0 || n < 3 || shape.crossings[c].size() != n) return false;
        if (pointCount + n > maxPoints) return false;
        PutVarint(out, static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; ++i) {
            int64_t x, y;
            if (!ToGrid(contour[2 * i], &x) || !ToGrid(contour[2 * i + 1], &y)) return false;
            PutVarint(out, ZigZag(x - lastX));
            PutVarint(out, ZigZag(y - lastY));
            lastX = x;
            lastY = y;
            // A flag is 0 or 1, because only the positions of the set ones are stored.
            if (shape.crossings[c][i] > 1) return false;
            // Numbered through the whole glyph, not within the contour; the list therefore
            // ascends, as the gaps below require.
            if (shape.crossings[c][i]) crossingPoints.push_back(static_cast<uint32_t>(pointCount + i));
        }
        pointCount += n;
    }
    // The set flags are written as a count and the number of points skipped before each one:
    // points 2, 3 and 7 become the gaps 2, 0 and 3.
    PutVarint(out, static_cast<uint32_t>(crossingPoints.size()));
    uint32_t next = 0;
    for (uint32_t index : crossingPoints) {
        PutVarint(out, index - next);
        next = index + 1;
    }

    // The cap points: the contour points as they are, then the added ones.
    const std::vector<float>& caps = shape.capPoints;
    if (shape.contours.empty() ? !caps.empty() : caps.size() < 2 * pointCount || caps.size() % 2 != 0)
        return false;
    size_t k = 0;
    // The contour part of the cap points is checked but not written, because the reader rebuilds
    // it by copying the contours. A single differing bit would be lost that way, so it refuses the
    // glyph.
    for (const auto& contour : shape.contours)
        for (float value : contour)
            if (!SameBits(caps[k++], value)) return false;
    size_t added = caps.size() / 2 - pointCount;
    if (pointCount + added > maxPoints) return false;
    PutVarint(out, static_cast<uint32_t>(added));
    // Added points are stored as raw floats, so they need not lie on the grid as contour points
    // must.
    for (size_t i = 2 * pointCount; i < caps.size(); ++i) {
        if (!std::isfinite(caps[i])) return false;
        PutFloat(out, caps[i]);
    }

    const std::vector<unsigned>& triangles = shape.capTriangles;
    if (triangles.size() % 3 != 0 || triangles.size() / 3 > maxTriangles) return false;
    PutVarint(out, static_cast<uint32_t>(triangles.size() / 3));
    // Corners are stored as steps from the previous corner, across triangles too: 0 1 2, 2 1 3
    // becomes 0 1 1 0 -1 2.
    int64_t last = 0;
    for (unsigned index : triangles) {
        if (index >= caps.size() / 2) return false;
        PutVarint(out, ZigZag(static_cast<int64_t>(index) - last));
        last = index;
    }
    return true;
}

// --- reading ---------------------------------------------------------------

struct Reader {
    const unsigned char* at;
    const unsigned char* end;

    // Hands out a pointer into the caller's buffer, not a copy. When too few bytes are left the
    // cursor stays where it was.
    bool Bytes(size_t count, const unsigned char** bytes) {
        // Compares with what is left instead of forming at + count, which could point past the
        // buffer.
        if (static_cast<size_t>(end - at) < count) return false;
        *bytes = at;
        at += count;
        return true;
    }

    // Reads width bytes, low byte first: 0x34 0x12 gives 0x1234. The width must not exceed 8, or
    // the shift would go beyond the value.
    bool U64(size_t width, uint64_t* value) {
        const unsigned char* b;
        if (!Bytes(width, &b)) return false;
        *value = 0;
        for (size_t i = 0; i < width; ++i) *value |= static_cast<uint64_t>(b[i]) << (8 * i);
        return true;
    }

    bool Float(float* value) {
        uint64_t bits;
        if (!U64(4, &bits)) return false;
        uint32_t bits32 = static_cast<uint32_t>(bits);
        std::memcpy(value, &bits32, sizeof *value);
        return std::isfinite(*value);
    }

    // At most five bytes, and no bits beyond 32.
    bool Varint(uint32_t* value) {
        *value = 0;
        for (int i = 0; i < 5; ++i) {
            if (at == end) return false;
            unsigned char byte = *at++;
            // The fifth byte holds bits 28 to 31, so only its low four may be set; this also
            // refuses a continuation bit there.
            if (i == 4 && byte > 0x0F) return false;
            *value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80)) return true;
        }
        return false;
    }

    bool Count(uint32_t limit, uint32_t* value) { return Varint(value) && *value <= limit; }

    // A coordinate one zigzag step from last, on the grid and within its limit.
    bool Step(int64_t* last) {
        uint32_t zigzag;
        if (!Varint(&zigzag)) return false;
        int64_t step =
            (zigzag & 1) ? -static_cast<int64_t>(zigzag >> 1) - 1 : static_cast<int64_t>(zigzag >> 1);
        *last += step;
        return *last >= -gridLimit && *last <= gridLimit;
    }
};

// Mirrors PutGlyph field by field, so the two must change together. On failure the glyph is left
// partly filled, and ReadBakedFace discards it.
bool ReadGlyph(Reader* in, ResolvedGlyph* glyph) {
    GlyphMetricsFloat& m = glyph->metrics;
    for (float* value :
         {&glyph->advance, &m.blackBoxX, &m.blackBoxY, &m.originX, &m.originY, &m.cellIncX, &m.cellIncY})
        if (!in->Float(value)) return false;
    GlyphShape& shape = glyph->shape;
    uint32_t contourCount;
    if (!in->Count(maxContours, &contourCount)) return false;
    shape.contours.resize(contourCount);
    shape.crossings.resize(contourCount);
    uint32_t pointCount = 0;
    int64_t x = 0, y = 0;
    for (uint32_t c = 0; c < contourCount; ++c) {
        uint32_t n;
        // The subtraction cannot wrap, since each earlier count was held to the same remainder.
        if (!in->Count(maxPoints - pointCount, &n) || n < 3) return false;
        // Each point takes at least two bytes: a count beyond the bytes left
        // is damage, found before anything is sized from it.
        if (static_cast<size_t>(in->end - in->at) / 2 < n) return false;
        std::vector<float>& contour = shape.contours[c];
        contour.resize(2 * size_t(n));
        for (uint32_t i = 0; i < n; ++i) {
            if (!in->Step(&x) || !in->Step(&y)) return false;
            // The same division and narrowing that ToGrid tried out, so the float has the bits the
            // writer saw.
            contour[2 * i] = static_cast<float>(static_cast<double>(x) / gridPerEm);
            contour[2 * i + 1] = static_cast<float>(static_cast<double>(y) / gridPerEm);
        }
        shape.crossings[c].assign(n, 0);
        pointCount += n;
    }
    uint32_t crossingCount;
    if (!in->Count(pointCount, &crossingCount)) return false;
    uint32_t next = 0, contour = 0, contourStart = 0;
    for (uint32_t k = 0; k < crossingCount; ++k) {
        uint32_t gap;
        // next never exceeds pointCount, so an accepted gap gives an index below pointCount, and
        // the indices strictly ascend.
        if (!in->Varint(&gap) || gap >= pointCount - next) return false;
        uint32_t index = next + gap;
        // Ascending indices let one pass over the contours find each owner. With contours of 4 and
        // 5 points, index 6 moves contourStart to 4 and sets flag 2 of the second contour. The
        // bound on index stops the walk before it leaves the contours.
        while (index >= contourStart + shape.contours[contour].size() / 2)
            contourStart += static_cast<uint32_t>(shape.contours[contour++].size() / 2);
        shape.crossings[contour][index - contourStart] = 1;
        next = index + 1;
    }

    uint32_t added;
    if (!in->Count(maxPoints - pointCount, &added)) return false;
    if (contourCount == 0 && added != 0) return false;
    // An added point is two floats of four bytes each, hence the 8; checked before the reserve
    // below.
    if (static_cast<size_t>(in->end - in->at) / 8 < added) return false;
    shape.capPoints.clear();
    shape.capPoints.reserve(2 * (size_t(pointCount) + added));
    for (const auto& points : shape.contours)
        shape.capPoints.insert(shape.capPoints.end(), points.begin(), points.end());
    for (uint32_t i = 0; i < 2 * added; ++i) {
        float value;
        if (!in->Float(&value)) return false;
        shape.capPoints.push_back(value);
    }

    uint32_t triangleCount;
    if (!in->Count(maxTriangles, &triangleCount)) return false;
    // A triangle is three varints of at least one byte each.
    if (static_cast<size_t>(in->end - in->at) / 3 < triangleCount) return false;
    const int64_t capCount = static_cast<int64_t>(shape.capPoints.size() / 2);
    shape.capTriangles.resize(3 * size_t(triangleCount));
    int64_t index = 0;
    for (unsigned& vertex : shape.capTriangles) {
        // Step only keeps the index within the grid limit; the range of the cap points is checked
        // here. With no cap points any triangle is refused.
        if (!in->Step(&index) || index < 0 || index >= capCount) return false;
        vertex = static_cast<unsigned>(index);
    }
    return true;
}

}  // namespace

// The 64-bit FNV-1a hash: each byte is mixed in, then multiplied modulo 2^64, so the order of the
// bytes counts. Empty input gives the starting value.
uint64_t BakedSourceHash(const unsigned char* bytes, size_t size) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// On success bytes holds one complete face; on failure it is empty, whatever it held before.
bool WriteBakedFace(const BakedFace& face, std::vector<unsigned char>* bytes) {
    bytes->clear();
    if (face.glyphs.size() != bakedGlyphCodeCount || !std::isfinite(face.deviation)) return false;
    bytes->insert(bytes->end(), bakedMagic, bakedMagic + 4);
    PutU16(bytes, bakedVersion);
    PutU16(bytes, bakedGlyphCodeCount);
    PutU64(bytes, face.sourceSize);
    PutU64(bytes, face.sourceHash);
    PutFloat(bytes, face.deviation);
    for (const ResolvedGlyph& glyph : face.glyphs) {
        if (!PutGlyph(glyph, bytes)) {
            bytes->clear();
            return false;
        }
    }
    return true;
}

// Decodes into a local face and moves it out only at the very end, so a failed read leaves the
// caller a default BakedFace, never a partial one.
bool ReadBakedFace(const unsigned char* bytes, size_t size, BakedFace* face) {
    *face = BakedFace();
    if (!bytes) return false;
    Reader in{bytes, bytes + size};
    const unsigned char* magic;
    uint64_t version, codes;
    BakedFace read;
    if (!in.Bytes(4, &magic) || std::memcmp(magic, bakedMagic, 4) != 0) return false;
    if (!in.U64(2, &version) || version != bakedVersion) return false;
    if (!in.U64(2, &codes) || codes != bakedGlyphCodeCount) return false;
    if (!in.U64(8, &read.sourceSize) || !in.U64(8, &read.sourceHash) || !in.Float(&read.deviation))
        return false;
    // Glyphs lie back to back with no table of offsets, so each one starts where the previous one
    // stopped and one bad glyph fails the whole face.
    read.glyphs.resize(bakedGlyphCodeCount);
    for (ResolvedGlyph& glyph : read.glyphs)
        if (!ReadGlyph(&in, &glyph)) return false;
    if (in.at != in.end) return false;
    *face = std::move(read);
    return true;
}
