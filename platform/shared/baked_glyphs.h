// The solids of one face's 256 Windows-1251 codes baked into a file, for a
// backend that has no font library or tessellator (the browser): each code's
// resolved shape, advance and metrics, stored so that the shape read back is
// the one resolved, float for float, and so gives the very same solid.
//
// Layout (little-endian), version 1:
//   "GSOL", u16 version, u16 code count (256), u64 size and u64 FNV-1a hash
//   of the font file baked, f32 deviation baked at; then per code: f32
//   advance, six f32 metrics, varint contour count, per contour a varint
//   point count and its points as zigzag varint steps from the previous
//   point on a grid of 1/65536 em (where the resolved points lie), varint
//   count of crossing corners and their point indices as varint gaps, varint
//   count of the points the tessellator added to the cap (f32 x, y each),
//   varint triangle count and its cap point indices as zigzag varint steps.
// The cap points are the contour points in order, then the added ones, as
// the shape is built; they are not stored twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/shared/glyph_lists.h"

const unsigned bakedGlyphCodeCount = 256;

struct BakedFace {
    uint64_t sourceSize = 0;            // of the font file the solids were baked from
    uint64_t sourceHash = 0;            // BakedSourceHash of that file
    float deviation = 0;                // the deviation they were resolved at
    std::vector<ResolvedGlyph> glyphs;  // bakedGlyphCodeCount codes
};

// FNV-1a, 64 bits: tells whether a font file is the one a bake came from.
uint64_t BakedSourceHash(const unsigned char* bytes, size_t size);

// The file's bytes; false (bytes emptied) when the face has not exactly
// bakedGlyphCodeCount glyphs or a shape cannot be stored exactly: points off
// the grid or beyond 16384 em, cap points that do not start with the contour
// points, indices out of range, counts beyond what a reader accepts.
bool WriteBakedFace(const BakedFace& face, std::vector<unsigned char>* bytes);

// Reads a baked file. False (face emptied) on anything but a whole, valid
// file of this version: every count is capped and every index checked, so
// the shapes read give solids without reading out of range.
bool ReadBakedFace(const unsigned char* bytes, size_t size, BakedFace* face);
