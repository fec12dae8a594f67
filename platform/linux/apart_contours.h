// Resolves a glyph's contours without a polygon union when none of them
// crosses or touches another or itself, which is most glyphs of most faces:
// the filled region's boundary is then the contours themselves, each kept or
// dropped and oriented by the winding numbers on its two sides.
#pragma once

#include <polyclipping/clipper.hpp>

// Paths on Clipper's integer grid, without repeated points. On success fills
// `resolved` as a union under the given fill rule would (outlines
// counter-clockwise, holes clockwise, no collinear points, no contour whose
// two sides are both filled or both empty) and returns true. Returns false,
// leaving `resolved` unspecified, when two edges meet anywhere but at their
// shared corner, a contour has no area, there are too many contours or runs
// of edges for the tests to stay cheap, or a coordinate is too large for exact
// 64-bit tests: then the union has to do it.
bool ResolveApartContours(const ClipperLib::Paths& paths, bool evenOdd, ClipperLib::Paths* resolved);
