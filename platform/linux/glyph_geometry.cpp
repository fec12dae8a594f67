// One glyph's resolved shape: the font's contours are flattened to
// polylines, united with Clipper under the outline's fill rule (so
// overlapping, self-crossing and nested contours become one set of simple,
// correctly oriented outlines and holes) and capped with the GLU tessellator.
// The walls (platform/shared/glyph_solid.cpp) run along that same resolved
// outline, so every wall edge is a cap edge and the solid is closed.
// Contours that neither cross nor touch skip the union: they already are
// that outline, once oriented by nesting.
#include "platform/linux/glyph_geometry.h"

#include "platform/linux/apart_contours.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// Bounds the pieces of one Bézier segment, whatever tolerance is asked for.
const int maxCurvePieces = 64;
// Clipper works in integers: one em is this many of them. A power of two, so
// every resolved point is exact as a float (up to 256 em from the origin) and
// as a double in the tessellator; fonts have at most 16384 units per em, so
// one design unit is at least 4 steps.
const double clipperUnitsPerEm = 65536.0;

struct Point {
    double x, y;
};

typedef std::vector<Point> Contour;

struct FlattenState {
    std::vector<Contour> contours;
    Point last;
    double tolerance;  // font units
};

Point ToPoint(const FT_Vector* v) { return Point{static_cast<double>(v->x), static_cast<double>(v->y)}; }

int CurvePieces(double flatness, double tolerance) {
    // flatness bounds the distance of the whole curve from its chord; n equal
    // parameter steps shrink it by n squared.
    if (flatness <= tolerance) return 1;
    int pieces = static_cast<int>(std::ceil(std::sqrt(flatness / tolerance)));
    return std::min(std::max(pieces, 1), maxCurvePieces);
}

int MoveToPoint(const FT_Vector* to, void* user) {
    FlattenState* state = static_cast<FlattenState*>(user);
    state->contours.emplace_back();
    state->last = ToPoint(to);
    state->contours.back().push_back(state->last);
    return 0;
}

int LineToPoint(const FT_Vector* to, void* user) {
    FlattenState* state = static_cast<FlattenState*>(user);
    state->last = ToPoint(to);
    state->contours.back().push_back(state->last);
    return 0;
}

int ConicToPoint(const FT_Vector* control, const FT_Vector* to, void* user) {
    FlattenState* state = static_cast<FlattenState*>(user);
    Point p0 = state->last, p1 = ToPoint(control), p2 = ToPoint(to);
    double dx = p0.x - 2 * p1.x + p2.x, dy = p0.y - 2 * p1.y + p2.y;
    int pieces = CurvePieces(0.25 * std::hypot(dx, dy), state->tolerance);
    for (int i = 1; i < pieces; ++i) {
        double t = static_cast<double>(i) / pieces, s = 1 - t;
        state->contours.back().push_back(Point{s * s * p0.x + 2 * s * t * p1.x + t * t * p2.x,
                                               s * s * p0.y + 2 * s * t * p1.y + t * t * p2.y});
    }
    state->last = p2;
    state->contours.back().push_back(p2);
    return 0;
}

int CubicToPoint(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    FlattenState* state = static_cast<FlattenState*>(user);
    Point p0 = state->last, p1 = ToPoint(control1), p2 = ToPoint(control2), p3 = ToPoint(to);
    double d1 = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    double d2 = std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
    int pieces = CurvePieces(0.75 * std::max(d1, d2), state->tolerance);
    for (int i = 1; i < pieces; ++i) {
        double t = static_cast<double>(i) / pieces, s = 1 - t;
        double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
        state->contours.back().push_back(Point{b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                                               b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
    }
    state->last = p3;
    state->contours.back().push_back(p3);
    return 0;
}

typedef ClipperLib::IntPoint IntPoint;
typedef std::pair<ClipperLib::cInt, ClipperLib::cInt> PointKey;

PointKey KeyOf(const IntPoint& p) { return PointKey(p.X, p.Y); }

// The font's contours on Clipper's integer grid, without repeated points.
ClipperLib::Paths ToClipperPaths(const std::vector<Contour>& contours, double unitsPerEm) {
    const double scale = clipperUnitsPerEm / unitsPerEm;
    ClipperLib::Paths paths;
    for (const Contour& contour : contours) {
        ClipperLib::Path path;
        for (const Point& p : contour) {
            IntPoint q(static_cast<ClipperLib::cInt>(std::llround(p.x * scale)),
                       static_cast<ClipperLib::cInt>(std::llround(p.y * scale)));
            if (path.empty() || !(path.back() == q)) path.push_back(q);
        }
        while (path.size() > 1 && path.back() == path.front()) path.pop_back();
        if (path.size() >= 3) paths.push_back(path);
    }
    return paths;
}

// Where the font's own contours run through each of their points: the union
// keeps a point of the font with its two edges (perhaps shortened by a
// crossing), while a corner made by a crossing matches no such pair. Sorted
// by point, for lookup by binary search.
struct FontCorner {
    PointKey at;
    IntPoint prev, next;
    bool operator<(const FontCorner& other) const { return at < other.at; }
};

std::vector<FontCorner> CollectFontCorners(const ClipperLib::Paths& paths) {
    std::vector<FontCorner> corners;
    for (const ClipperLib::Path& path : paths) {
        size_t n = path.size();
        for (size_t i = 0; i < n; ++i)
            corners.push_back(FontCorner{KeyOf(path[i]), path[(i + n - 1) % n], path[(i + 1) % n]});
    }
    std::sort(corners.begin(), corners.end());
    return corners;
}

// True when the edge from `from` towards `along` lies on the font's edge from
// `from` to `fontNeighbour`: same direction, within the one grid step that
// rounding a crossing point may move it.
bool OnFontEdge(const IntPoint& from, const IntPoint& along, const IntPoint& fontNeighbour) {
    double ax = double(fontNeighbour.X - from.X), ay = double(fontNeighbour.Y - from.Y);
    double bx = double(along.X - from.X), by = double(along.Y - from.Y);
    double length = std::hypot(ax, ay);
    if (length == 0 || ax * bx + ay * by <= 0) return false;
    return std::fabs(ax * by - ay * bx) / length <= 1.0;
}

bool IsCrossingCorner(const std::vector<FontCorner>& corners, const IntPoint& prev, const IntPoint& at,
                      const IntPoint& next) {
    FontCorner key{KeyOf(at), at, at};
    auto range = std::equal_range(corners.begin(), corners.end(), key);
    for (auto c = range.first; c != range.second; ++c) {
        // The union may run a contour the other way round (a hole given as an
        // outline), so either of the font's edges may be the incoming one.
        if ((OnFontEdge(at, prev, c->prev) && OnFontEdge(at, next, c->next)) ||
            (OnFontEdge(at, prev, c->next) && OnFontEdge(at, next, c->prev)))
            return false;
    }
    return true;
}

// The counter-clockwise angle from direction (ux, uy) to (vx, vy), in (0, 2π].
double TurnBetween(double ux, double uy, double vx, double vy) {
    double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    return angle <= 0 ? angle + 2 * M_PI : angle;
}

// Splits every edge of the united outlines at each outline point that lies
// inside it. Clipper's strictly simple output still lets a point rest on the
// middle of an edge (in Carlito Italic 'д' a thin spike of the outline reaches
// down onto the edge below it): the caps would split that edge at the point
// while its wall stayed whole, and the solid would open along it. Split, the
// point is one that two outlines (or two parts of one) share, which
// SeparateTouchingPoints then parts. Exact on the grid; paths with
// coordinates too large for 64-bit cross products are left as they are.
void SplitEdgesAtTouchingPoints(ClipperLib::Paths* paths) {
    const ClipperLib::cInt bound = ClipperLib::cInt(1) << 30;
    std::vector<IntPoint> points;
    for (const ClipperLib::Path& path : *paths) {
        for (const IntPoint& p : path) {
            if (p.X <= -bound || p.X >= bound || p.Y <= -bound || p.Y >= bound) return;
            points.push_back(p);
        }
    }
    auto byKey = [](const IntPoint& a, const IntPoint& b) { return KeyOf(a) < KeyOf(b); };
    std::sort(points.begin(), points.end(), byKey);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (ClipperLib::Path& path : *paths) {
        ClipperLib::Path split;
        split.reserve(path.size());
        for (size_t i = 0, n = path.size(); i < n; ++i) {
            const IntPoint& a = path[i];
            const IntPoint& b = path[(i + 1) % n];
            split.push_back(a);
            // Points strictly between a and b on their line, nearest to a first
            // (the points are sorted by x, then y, so a run along x is found
            // by binary search).
            const IntPoint low = byKey(a, b) ? a : b, high = byKey(a, b) ? b : a;
            size_t first = split.size();
            for (auto q = std::upper_bound(points.begin(), points.end(), low, byKey);
                 q != points.end() && byKey(*q, high); ++q) {
                if (q->Y < std::min(a.Y, b.Y) || q->Y > std::max(a.Y, b.Y)) continue;
                if ((b.X - a.X) * (q->Y - a.Y) - (b.Y - a.Y) * (q->X - a.X) == 0) split.push_back(*q);
            }
            if (byKey(b, a)) std::reverse(split.begin() + static_cast<long>(first), split.end());
        }
        path.swap(split);
    }
}

// Separates outlines that touch at a point (the lobes of a contour crossing
// itself once, holes meeting tip to tip, pieces left where opposite contours
// cancel): such a point would carry four walls on one vertical edge. Each
// copy of the point moves a few grid steps (well under a design unit) along
// the bisector of the side of its corner that no other copy's edges enter,
// so the copies part: into its own lobe for an outline's tip, into its own
// hole for a hole's tip, out of the way for a corner another one nests in.
// Returns, per path and point, whether it moved.
std::vector<std::vector<unsigned char>> SeparateTouchingPoints(ClipperLib::Paths* paths) {
    const double step = 8;  // grid steps: far beyond rounding, ~1e-4 em
    std::vector<std::pair<PointKey, std::pair<size_t, size_t>>> points;
    for (size_t p = 0; p < paths->size(); ++p)
        for (size_t i = 0; i < (*paths)[p].size(); ++i) points.push_back({KeyOf((*paths)[p][i]), {p, i}});
    std::sort(points.begin(), points.end());
    std::vector<std::vector<unsigned char>> moved(paths->size());
    bool anyShared = false;
    for (size_t k = 1; k < points.size() && !anyShared; ++k)
        anyShared = points[k - 1].first == points[k].first;
    for (size_t p = 0; p < paths->size(); ++p) moved[p].assign((*paths)[p].size(), 0);
    if (!anyShared) return moved;
    const ClipperLib::Paths original = *paths;  // neighbours as they were
    // Directions from the shared point along a copy's edges, back and ahead.
    auto edgesOf = [&](size_t p, size_t i, double* back, double* ahead) {
        const ClipperLib::Path& path = original[p];
        size_t n = path.size();
        const IntPoint& at = path[i];
        const IntPoint& prev = path[(i + n - 1) % n];
        const IntPoint& next = path[(i + 1) % n];
        back[0] = double(prev.X - at.X);
        back[1] = double(prev.Y - at.Y);
        ahead[0] = double(next.X - at.X);
        ahead[1] = double(next.Y - at.Y);
    };
    for (size_t first = 0, last; first < points.size(); first = last) {
        last = first + 1;
        while (last < points.size() && points[last].first == points[first].first) ++last;
        if (last - first < 2) continue;
        for (size_t k = first; k < last; ++k) {
            size_t p = points[k].second.first, i = points[k].second.second;
            double back[2], ahead[2];
            edgesOf(p, i, back, ahead);
            // The filled side runs counter-clockwise from the edge ahead to
            // the edge back (it is left of both edges).
            double filledTurn = TurnBetween(ahead[0], ahead[1], back[0], back[1]);
            bool otherInFilled = false, otherInEmpty = false;
            for (size_t o = first; o < last; ++o) {
                if (o == k) continue;
                double edges[2][2];
                edgesOf(points[o].second.first, points[o].second.second, edges[0], edges[1]);
                for (const double* d : edges) {
                    double turn = TurnBetween(ahead[0], ahead[1], d[0], d[1]);
                    if (turn < filledTurn)
                        otherInFilled = true;
                    else if (turn > filledTurn && turn < 2 * M_PI)
                        otherInEmpty = true;
                    else
                        otherInFilled = otherInEmpty = true;  // along one of its edges
                }
            }
            // Into the filled side unless another copy's edges lie there and
            // none on the empty side.
            bool intoEmpty = otherInFilled && !otherInEmpty;
            double half = intoEmpty ? filledTurn / 2 + M_PI : filledTurn / 2;
            double base = std::atan2(ahead[1], ahead[0]) + half;
            // Never farther than a third of the copy's shorter edge: a tiny
            // contour would otherwise turn over or leave the outline it was in.
            double reach =
                std::min(step, std::min(std::hypot(back[0], back[1]), std::hypot(ahead[0], ahead[1])) / 3);
            const IntPoint& at = original[p][i];
            (*paths)[p][i] =
                IntPoint(at.X + static_cast<ClipperLib::cInt>(std::llround(reach * std::cos(base))),
                         at.Y + static_cast<ClipperLib::cInt>(std::llround(reach * std::sin(base))));
            moved[p][i] = 1;
        }
    }
    return moved;
}

// What the tessellator callbacks fill: cap vertices and index triples.
struct CapState {
    std::vector<float>* points;
    std::vector<unsigned> triangles;
    bool failed;
};

void GLAPIENTRY CapBegin(GLenum, void*) {}
void GLAPIENTRY CapEnd(void*) {}
// Registering an edge-flag callback makes the tessellator hand out plain triangles.
void GLAPIENTRY CapEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY CapVertex(void* vertexData, void* polygonData) {
    CapState* cap = static_cast<CapState*>(polygonData);
    cap->triangles.push_back(static_cast<unsigned>(reinterpret_cast<uintptr_t>(vertexData) - 1));
}

// Called where the tessellator merges coincident points or splits edges. A
// point it merges keeps its index, so the cap edge stays the wall's edge.
void GLAPIENTRY CapCombine(GLdouble coords[3], void* sources[4], GLfloat[4], void** outData,
                           void* polygonData) {
    CapState* cap = static_cast<CapState*>(polygonData);
    std::vector<float>& points = *cap->points;
    float x = static_cast<float>(coords[0]), y = static_cast<float>(coords[1]);
    for (int k = 0; k < 4; ++k) {
        if (!sources[k]) continue;
        uintptr_t index = reinterpret_cast<uintptr_t>(sources[k]) - 1;
        if (points[2 * index] == x && points[2 * index + 1] == y) {
            *outData = sources[k];
            return;
        }
    }
    points.push_back(x);
    points.push_back(y);
    *outData = reinterpret_cast<void*>(static_cast<uintptr_t>(points.size() / 2));
}

void GLAPIENTRY CapError(GLenum, void* polygonData) { static_cast<CapState*>(polygonData)->failed = true; }

// Twice the signed area of triangle a, b, c; exact for the grid's floats.
double TwiceArea(const std::vector<float>& points, unsigned a, unsigned b, unsigned c) {
    double ax = points[2 * a], ay = points[2 * a + 1];
    return (points[2 * b] - ax) * (points[2 * c + 1] - ay) - (points[2 * b + 1] - ay) * (points[2 * c] - ax);
}

bool SamePoint(const std::vector<float>& points, unsigned a, unsigned b) {
    return points[2 * a] == points[2 * b] && points[2 * a + 1] == points[2 * b + 1];
}

// True when point c lies strictly between a and b on their line.
bool Between(const std::vector<float>& points, unsigned a, unsigned b, unsigned c) {
    double abx = points[2 * b] - points[2 * a], aby = points[2 * b + 1] - points[2 * a + 1];
    double acx = points[2 * c] - points[2 * a], acy = points[2 * c + 1] - points[2 * a + 1];
    double dot = abx * acx + aby * acy;
    return dot > 0 && dot < abx * abx + aby * aby;
}

// Drops the tessellator's zero-area triangles without opening the cap. A
// sliver a, b, c with c between a and b shares its long edge with a
// neighbour b, a, d; splitting that neighbour at c into b, c, d and c, a, d
// takes over the sliver's two short edges, so the sliver can go. A sliver
// with a repeated point shares its two real edges with each other and just
// goes. One on the cap's border has no neighbour and stays.
void DropSlivers(const std::vector<float>& points, std::vector<unsigned>* triangles) {
    std::vector<unsigned>& tris = *triangles;
    size_t count = tris.size() / 3;
    std::vector<size_t> slivers;
    for (size_t t = 0; t < count; ++t)
        if (TwiceArea(points, tris[3 * t], tris[3 * t + 1], tris[3 * t + 2]) == 0) slivers.push_back(t);
    if (slivers.empty()) return;
    std::vector<bool> alive(count, true);
    // A glyph has a handful of slivers if any, so each finds its neighbour by
    // a scan: cheaper than indexing every edge of the cap.
    auto owner = [&](unsigned from, unsigned to) -> size_t {
        for (size_t t = 0; t < alive.size(); ++t) {
            if (!alive[t]) continue;
            for (int k = 0; k < 3; ++k)
                if (tris[3 * t + k] == from && tris[3 * t + (k + 1) % 3] == to) return t;
        }
        return alive.size();
    };
    // Each split makes at most two new slivers and leaves one fewer; the bound
    // only guards against a tessellation that is not a proper triangulation.
    size_t budget = 8 * count + 16;
    while (!slivers.empty() && budget-- > 0) {
        size_t t = slivers.back();
        slivers.pop_back();
        unsigned v[3] = {tris[3 * t], tris[3 * t + 1], tris[3 * t + 2]};
        if (SamePoint(points, v[0], v[1]) || SamePoint(points, v[1], v[2]) || SamePoint(points, v[2], v[0])) {
            alive[t] = false;
            continue;
        }
        int r = 0;
        while (r < 3 && !Between(points, v[r], v[(r + 1) % 3], v[(r + 2) % 3])) ++r;
        if (r == 3) continue;
        unsigned a = v[r], b = v[(r + 1) % 3], c = v[(r + 2) % 3];
        size_t n = owner(b, a);
        if (n == alive.size()) continue;
        unsigned w[3] = {tris[3 * n], tris[3 * n + 1], tris[3 * n + 2]};
        int s = 0;
        while (!(w[s] == b && w[(s + 1) % 3] == a)) ++s;
        unsigned d = w[(s + 2) % 3];
        alive[t] = false;
        tris[3 * n] = b;
        tris[3 * n + 1] = c;
        tris[3 * n + 2] = d;
        tris.insert(tris.end(), {c, a, d});
        alive.push_back(true);
        size_t m = alive.size() - 1;
        for (size_t piece : {n, m})
            if (TwiceArea(points, tris[3 * piece], tris[3 * piece + 1], tris[3 * piece + 2]) == 0)
                slivers.push_back(piece);
    }
    std::vector<unsigned> kept;
    kept.reserve(tris.size());
    for (size_t t = 0; t < alive.size(); ++t)
        if (alive[t]) kept.insert(kept.end(), tris.begin() + 3 * t, tris.begin() + 3 * t + 3);
    tris.swap(kept);
}

// The union of the contours under the fill rule, as simple outlines
// (counter-clockwise) and holes (clockwise) without any of area 0; false when
// Clipper fails or the coordinates are beyond its range (no ink rather than a
// wrong solid).
bool UniteContours(const ClipperLib::Paths& paths, bool evenOdd, ClipperLib::Paths* resolved) {
    resolved->clear();
    ClipperLib::PolyFillType fill = evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
    try {
        ClipperLib::Clipper clipper;
        // No outline touching itself or another one: each wall edge then has
        // exactly one cap edge and the tessellator needs no new points.
        clipper.StrictlySimple(true);
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        if (!clipper.Execute(ClipperLib::ctUnion, *resolved, fill, fill)) return false;
    } catch (const ClipperLib::clipperException&) {
        return false;
    }
    resolved->erase(std::remove_if(resolved->begin(), resolved->end(),
                                   [](const ClipperLib::Path& path) {
                                       return path.size() < 3 || ClipperLib::Area(path) == 0;
                                   }),
                    resolved->end());
    return true;
}

}  // namespace

GLUtesselator* NewCapTessellator() {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return nullptr;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(CapBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(CapEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(CapEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(CapVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(CapCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(CapError));
    // The resolved outlines neither overlap nor cross, so outlines wind +1
    // and holes 0; the positive rule says exactly that.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
    gluTessNormal(tess, 0, 0, 1);
    return tess;
}

void ResolveGlyphShape(GLUtesselator* tess, const FT_Outline& outline, double unitsPerEm, double tolerance,
                       GlyphShape* shape) {
    shape->contours.clear();
    shape->crossings.clear();
    shape->capPoints.clear();
    shape->capTriangles.clear();

    FlattenState state;
    state.last = Point{0, 0};
    state.tolerance = tolerance;
    FT_Outline_Funcs funcs = {};
    funcs.move_to = MoveToPoint;
    funcs.line_to = LineToPoint;
    funcs.conic_to = ConicToPoint;
    funcs.cubic_to = CubicToPoint;
    FT_Outline source = outline;
    if (FT_Outline_Decompose(&source, &funcs, &state)) return;

    ClipperLib::Paths paths = ToClipperPaths(state.contours, unitsPerEm);
    if (paths.empty()) return;
    const bool evenOdd = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
    ClipperLib::Paths resolved;
    // Apart contours have no crossings, so no new corners and no touching points.
    const bool apart = ResolveApartContours(paths, evenOdd, &resolved);
    if (!apart && !UniteContours(paths, evenOdd, &resolved)) return;
    std::vector<FontCorner> corners;
    std::vector<std::vector<unsigned char>> moved;
    if (!apart) {
        corners = CollectFontCorners(paths);
        SplitEdgesAtTouchingPoints(&resolved);
        moved = SeparateTouchingPoints(&resolved);
    }
    for (size_t p = 0; p < resolved.size(); ++p) {
        const ClipperLib::Path& path = resolved[p];
        size_t n = path.size();
        shape->contours.emplace_back();
        shape->crossings.emplace_back(n);
        std::vector<float>& out = shape->contours.back();
        out.reserve(2 * n);
        for (size_t i = 0; i < n; ++i) {
            out.push_back(static_cast<float>(path[i].X / clipperUnitsPerEm));
            out.push_back(static_cast<float>(path[i].Y / clipperUnitsPerEm));
            shape->crossings.back()[i] =
                !apart &&
                (moved[p][i] || IsCrossingCorner(corners, path[(i + n - 1) % n], path[i], path[(i + 1) % n]));
        }
    }
    if (!shape->contours.empty()) CapGlyphShape(tess, shape);
}

void CapGlyphShape(GLUtesselator* tess, GlyphShape* shape) {
    CapState cap;
    cap.points = &shape->capPoints;
    cap.failed = false;
    shape->capPoints.clear();
    for (const auto& contour : shape->contours)
        shape->capPoints.insert(shape->capPoints.end(), contour.begin(), contour.end());
    std::vector<GLdouble> coords(shape->capPoints.size() / 2 * 3);

    gluTessBeginPolygon(tess, &cap);
    size_t index = 0;
    for (const auto& contour : shape->contours) {
        gluTessBeginContour(tess);
        for (size_t i = 0; i < contour.size() / 2; ++i, ++index) {
            GLdouble* location = &coords[index * 3];
            location[0] = contour[2 * i];
            location[1] = contour[2 * i + 1];
            location[2] = 0;
            gluTessVertex(tess, location, reinterpret_cast<void*>(static_cast<uintptr_t>(index + 1)));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    if (cap.failed) {
        shape->capTriangles.clear();
        return;
    }
    // The tessellator does not promise an order; the front cap faces +z.
    for (size_t t = 0; t + 3 <= cap.triangles.size(); t += 3) {
        unsigned* tri = &cap.triangles[t];
        if (TwiceArea(shape->capPoints, tri[0], tri[1], tri[2]) < 0) std::swap(tri[1], tri[2]);
    }
    DropSlivers(shape->capPoints, &cap.triangles);
    shape->capTriangles.swap(cap.triangles);
}
