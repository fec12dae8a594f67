// Tests of resolving contours without a union: where it answers, it must
// give what Clipper's union gives (same outlines, same orientation, up to the
// starting point); where contours cross or touch it must decline.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/apart_contours.h"

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// With x0 < x1, y0 < y1 and y pointing up, the corners as listed run counter-clockwise: Square(0,
// 0, 100, 100, true) has signed area +10000, and false reverses the points to give -10000.
Path Square(long x0, long y0, long x1, long y1, bool counterClockwise) {
    Path path = {IntPoint(x0, y0), IntPoint(x1, y0), IntPoint(x1, y1), IntPoint(x0, y1)};
    if (!counterClockwise) std::reverse(path.begin(), path.end());
    return path;
}

// Each contour rotated to start at its smallest point, then all sorted: two
// resolutions of one region compare equal.
Paths Canonical(Paths paths) {
    // Rotation keeps the cyclic order of the points, so a contour wound the wrong way still
    // compares unequal.
    for (Path& path : paths)
        std::rotate(path.begin(),
                    std::min_element(path.begin(), path.end(),
                                     [](const IntPoint& a, const IntPoint& b) {
                                         return a.X != b.X ? a.X < b.X : a.Y < b.Y;
                                     }),
                    path.end());
    // The order of the contours carries no meaning either, so they are sorted point by point, by X
    // and then Y. This comes after the rotation, since the comparison begins at each path's first
    // point.
    std::sort(paths.begin(), paths.end(), [](const Path& a, const Path& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](const IntPoint& p, const IntPoint& q) { return p.X != q.X ? p.X < q.X : p.Y < q.Y; });
    });
    return paths;
}

// The reference answer: with subject paths alone and no clip paths, the union just resolves the
// contours against each other under the chosen fill rule.
Paths Union(const Paths& paths, bool evenOdd) {
    ClipperLib::PolyFillType fill = evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
    ClipperLib::Clipper clipper;
    // Has to be set before Execute; it asks Clipper for outlines that do not touch themselves at a
    // vertex.
    clipper.StrictlySimple(true);
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    Paths result;
    clipper.Execute(ClipperLib::ctUnion, result, fill, fill);
    return result;
}

// One row of the table. The name becomes part of the test's name, so it must be unique and use
// only letters, digits and underscores. Rows that expect a decline carry 0 contours, which is not
// checked.
struct ApartCase {
    const char* name;
    Paths paths;
    bool evenOdd;
    bool apart;       // expected answer
    size_t contours;  // of the resolved region, when apart
};

// The fill rule can decide the count. Two nested squares both wound counter-clockwise give winding
// 2 in the inner one: non-zero fills it and leaves 1 contour, while even-odd makes it a hole and
// leaves 2.
const ApartCase apartCases[] = {
    {"outline_as_TrueType_winds_it", {Square(0, 0, 100, 100, false)}, false, true, 1},
    {"outline_and_hole", {Square(0, 0, 100, 100, false), Square(20, 20, 80, 80, true)}, false, true, 2},
    {"hole_wound_like_its_outline_fills_under_nonzero",
     {Square(0, 0, 100, 100, true), Square(20, 20, 80, 80, true)},
     false,
     true,
     1},
    {"hole_wound_like_its_outline_is_a_hole_under_even_odd",
     {Square(0, 0, 100, 100, true), Square(20, 20, 80, 80, true)},
     true,
     true,
     2},
    {"island_in_a_hole",
     {Square(0, 0, 100, 100, true), Square(20, 20, 80, 80, false), Square(40, 40, 60, 60, true)},
     false,
     true,
     3},
    {"two_glyph_parts_wound_apart",
     {Square(0, 0, 40, 40, true), Square(60, 0, 100, 40, false)},
     false,
     true,
     2},
    {"points_in_line_and_a_spike",
     {{IntPoint(0, 0), IntPoint(50, 0), IntPoint(100, 0), IntPoint(100, 100), IntPoint(100, 150),
       IntPoint(100, 100), IntPoint(0, 100)}},
     false,
     true,
     1},
    {"contour_without_area_beside_an_outline",
     {Square(0, 0, 100, 100, true), {IntPoint(200, 0), IntPoint(300, 0), IntPoint(250, 0)}},
     false,
     true,
     1},
    {"overlapping_squares", {Square(0, 0, 60, 60, true), Square(40, 40, 100, 100, true)}, false, false, 0},
    {"squares_touching_at_a_corner",
     {Square(0, 0, 50, 50, true), Square(50, 50, 100, 100, true)},
     false,
     false,
     0},
    {"corner_on_another_edge",
     {Square(0, 0, 100, 100, true), {IntPoint(100, 50), IntPoint(150, 20), IntPoint(150, 80)}},
     false,
     false,
     0},
    {"hole_touching_its_outline_from_inside",
     {Square(0, 0, 100, 100, true), Square(0, 20, 50, 80, false)},
     false,
     false,
     0},
    {"bowtie", {{IntPoint(0, 0), IntPoint(100, 100), IntPoint(100, 0), IntPoint(0, 100)}}, false, false, 0},
    {"coordinates_beyond_exact_tests", {Square(0, 0, 1L << 40, 100, true)}, false, false, 0},
};

class ApartContours : public ::testing::TestWithParam<ApartCase> {};

TEST_P(ApartContours, GiveWhatTheUnionGivesOrDecline) {
    const ApartCase& c = GetParam();
    Paths resolved;
    // A wrong answer ends the case here, so the contours are compared only when the call and the
    // table agree that they lie apart.
    ASSERT_EQ(ResolveApartContours(c.paths, c.evenOdd, &resolved), c.apart);
    if (!c.apart) return;
    // The count comes from the table and not from Clipper, so it also catches a mistake that both
    // resolutions might share.
    EXPECT_EQ(resolved.size(), c.contours);
    EXPECT_EQ(Canonical(resolved), Canonical(Union(c.paths, c.evenOdd)));
}

INSTANTIATE_TEST_SUITE_P(Table, ApartContours, ::testing::ValuesIn(apartCases),
                         [](const ::testing::TestParamInfo<ApartCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
