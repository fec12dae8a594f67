// make_year_mesh: authors the mirrored year model -- a four-digit year as
// heavy, rounded, slightly irregular extruded numerals hung with short
// icicles -- and writes it as the constant tables of scene/year_mesh_tables.cpp.
//
// Usage: make_year_mesh --year NNNN <output.cpp> [font.ttf]
//
// Pipeline: digit outlines from a bold face (FreeType), widened and thickened
// with round joins (Clipper offsets), roughened with smooth seeded noise,
// icicles unioned under the downward-facing edges and from the roof of every
// opening, junctions filleted, each numeral kept one piece with the glyph's
// openings, the row widened until it is about a quarter as high as wide,
// simplified to about 450 outline edges, then built into a solid by the
// glyph-solid builder the verse letters use (glyph_geometry.h): caps from the
// GLU tessellator, walls one quad per edge, normals smoothed below a crease.
// Everything is seeded (by the year's digits) and ordered, so each run for a
// year writes the same bytes.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <GL/glu.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/glyph_geometry.h"

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

const char defaultFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const double pi = 3.14159265358979323846;

// Shape, as shares of the numeral body height unless said otherwise.
const double unitScale = 16.0;           // font units -> working integer units
const double firstWidthStretch = 1.5;    // heavy, wide numerals; refined to the box
const double targetHeightShare = 0.247;  // box height over box width
const int settlingRounds = 3;            // of widening, before the ratio is looked at
const int lastRound = 12;
const double ratioTolerance = 0.03;    // of the ratio, kept without more widening
const double thickenShare = 0.025;     // extra stroke weight on every side
const double innerRoundShare = 0.045;  // radius of the rounded inner corners
const double tiltDegrees = 2.5;        // per-numeral hand-set tilt, at most
const double baselineShare = 0.018;    // per-numeral baseline wobble, at most
const double roughShare = 0.012;       // outline noise amplitude
const double gapShare = 0.045;         // space between numerals
const double icicleSpacingShare = 0.17;
const double icicleMinLengthShare = 0.045;
const double roofIcicleMinLengthShare = 0.07;  // long enough to outlast the fillet
const double filletShare = 0.022;              // where icicles meet the numeral
const int targetEdgeCount = 450;
const int maxCrowdedPointsDropped = 8;  // to unflip cap slivers
const float halfThickness = 0.0198728f;
const int yearDigits = 4;

struct Point {
    double x;
    double y;
};

struct Rng {
    uint64_t state;
};

// splitmix64: fully specified, so the shape does not depend on the standard
// library's distributions.
uint64_t NextRandomBits(Rng& rng) {
    uint64_t z = (rng.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Each year has a hand of its own: the digits read as a hexadecimal number
// seed its numerals (so "2008" is seeded 0x2008).
uint64_t YearSeed(const char* year) {
    uint64_t seed = 0;
    for (int index = 0; index < yearDigits; ++index) seed = seed * 16 + uint64_t(year[index] - '0');
    return seed;
}

double UniformIn(Rng& rng, double low, double high) {
    double unit = double(NextRandomBits(rng) >> 11) * (1.0 / 9007199254740992.0);
    return low + (high - low) * unit;
}

// ---------------------------------------------------------------------------
// Glyph outlines

struct OutlineSink {
    std::vector<std::vector<Point>> contours;
    Point pen;
};

const int curveSteps = 12;

int SinkMoveTo(const FT_Vector* to, void* user) {
    OutlineSink* sink = static_cast<OutlineSink*>(user);
    sink->pen = {double(to->x), double(to->y)};
    sink->contours.push_back({sink->pen});
    return 0;
}

int SinkLineTo(const FT_Vector* to, void* user) {
    OutlineSink* sink = static_cast<OutlineSink*>(user);
    sink->pen = {double(to->x), double(to->y)};
    sink->contours.back().push_back(sink->pen);
    return 0;
}

int SinkConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    OutlineSink* sink = static_cast<OutlineSink*>(user);
    Point start = sink->pen;
    for (int step = 1; step <= curveSteps; ++step) {
        double t = double(step) / curveSteps;
        double u = 1.0 - t;
        sink->contours.back().push_back({u * u * start.x + 2 * u * t * control->x + t * t * to->x,
                                         u * u * start.y + 2 * u * t * control->y + t * t * to->y});
    }
    sink->pen = {double(to->x), double(to->y)};
    return 0;
}

int SinkCubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    OutlineSink* sink = static_cast<OutlineSink*>(user);
    Point start = sink->pen;
    for (int step = 1; step <= curveSteps; ++step) {
        double t = double(step) / curveSteps;
        double u = 1.0 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        sink->contours.back().push_back({a * start.x + b * control1->x + c * control2->x + d * to->x,
                                         a * start.y + b * control1->y + c * control2->y + d * to->y});
    }
    sink->pen = {double(to->x), double(to->y)};
    return 0;
}

bool LoadGlyphOutline(FT_Face face, char character, std::vector<std::vector<Point>>& contours) {
    if (FT_Load_Char(face, FT_ULong(character), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
        0)
        return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline_Funcs funcs = {SinkMoveTo, SinkLineTo, SinkConicTo, SinkCubicTo, 0, 0};
    OutlineSink sink{};
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink) != 0) return false;
    for (auto& contour : sink.contours) {
        if (contour.size() > 1 && contour.front().x == contour.back().x &&
            contour.front().y == contour.back().y)
            contour.pop_back();
    }
    contours = sink.contours;
    return true;
}

// ---------------------------------------------------------------------------
// Polygon operations (Clipper, integer coordinates, y up; outer loops
// counter-clockwise, holes clockwise, so the solid is always on the left)

Paths ClipPaths(const Paths& subject, const Paths& clip, ClipperLib::ClipType type) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    if (!clip.empty()) clipper.AddPaths(clip, ClipperLib::ptClip, true);
    Paths result;
    clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result;
}

Paths UnionPaths(const Paths& paths) { return ClipPaths(paths, Paths(), ClipperLib::ctUnion); }

Paths OffsetRound(const Paths& paths, double delta, double arcTolerance) {
    ClipperLib::ClipperOffset offset(2.0, arcTolerance);
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths result;
    offset.Execute(result, delta);
    return result;
}

int CountHoles(const Paths& paths) {
    int holes = 0;
    for (const Path& path : paths) holes += ClipperLib::Orientation(path) ? 0 : 1;
    return holes;
}

void PathBounds(const Paths& paths, double& minX, double& minY, double& maxX, double& maxY) {
    minX = minY = 1e300;
    maxX = maxY = -1e300;
    for (const Path& path : paths) {
        for (const IntPoint& p : path) {
            minX = std::min(minX, double(p.X));
            maxX = std::max(maxX, double(p.X));
            minY = std::min(minY, double(p.Y));
            maxY = std::max(maxY, double(p.Y));
        }
    }
}

Paths TranslatePaths(const Paths& paths, ClipperLib::cInt dx, ClipperLib::cInt dy) {
    Paths moved = paths;
    for (Path& path : moved) {
        for (IntPoint& p : path) {
            p.X += dx;
            p.Y += dy;
        }
    }
    return moved;
}

// ---------------------------------------------------------------------------
// Shaping one numeral

// Widens, tilts and shifts the glyph as a hand might set it, in integer units.
Paths PlaceGlyph(const std::vector<std::vector<Point>>& contours, double widthStretch, double tilt,
                 double lift) {
    double c = std::cos(tilt), s = std::sin(tilt);
    Paths paths;
    for (const auto& contour : contours) {
        Path path;
        for (const Point& p : contour) {
            double x = p.x * widthStretch * unitScale;
            double y = p.y * unitScale;
            path.push_back(IntPoint(ClipperLib::cInt(std::llround(c * x - s * y)),
                                    ClipperLib::cInt(std::llround(s * x + c * y + lift))));
        }
        paths.push_back(path);
    }
    return UnionPaths(paths);
}

// Displaces the outline along its normal by periodic noise of three octaves,
// so stroke weights and curves wander a little the way a hand-cut letter does.
Paths RoughenOutline(const Paths& loops, Rng& rng, double amplitude, double bodyHeight) {
    const double wavelengths[3] = {0.95 * bodyHeight, 0.38 * bodyHeight, 0.16 * bodyHeight};
    const double weights[3] = {0.55, 0.30, 0.15};
    Paths rough;
    for (const Path& loop : loops) {
        size_t n = loop.size();
        std::vector<double> along(n + 1, 0.0);
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& a = loop[i];
            const IntPoint& b = loop[(i + 1) % n];
            along[i + 1] = along[i] + std::hypot(double(b.X - a.X), double(b.Y - a.Y));
        }
        double perimeter = along[n];
        double cycles[3], phases[3];
        for (int octave = 0; octave < 3; ++octave) {
            cycles[octave] =
                std::max(1.0, std::round(perimeter / wavelengths[octave] * UniformIn(rng, 0.8, 1.25)));
            phases[octave] = UniformIn(rng, 0.0, 2.0 * pi);
        }
        size_t samples = std::max<size_t>(24, size_t(std::ceil(perimeter / (0.01 * bodyHeight))));
        std::vector<Point> points(samples);
        size_t segment = 0;
        for (size_t k = 0; k < samples; ++k) {
            double s = perimeter * double(k) / double(samples);
            while (segment + 1 < n && along[segment + 1] <= s) ++segment;
            const IntPoint& a = loop[segment];
            const IntPoint& b = loop[(segment + 1) % n];
            double length = along[segment + 1] - along[segment];
            double t = length > 0 ? (s - along[segment]) / length : 0.0;
            points[k] = {a.X + t * double(b.X - a.X), a.Y + t * double(b.Y - a.Y)};
        }
        Path path;
        for (size_t k = 0; k < samples; ++k) {
            const Point& prev = points[(k + samples - 1) % samples];
            const Point& next = points[(k + 1) % samples];
            double dx = next.x - prev.x, dy = next.y - prev.y;
            double length = std::hypot(dx, dy);
            double nx = dy / length, ny = -dx / length;
            double u = 2.0 * pi * double(k) / double(samples);
            double shift = 0.0;
            for (int octave = 0; octave < 3; ++octave)
                shift += weights[octave] * std::sin(cycles[octave] * u + phases[octave]);
            shift *= amplitude;
            path.push_back(IntPoint(ClipperLib::cInt(std::llround(points[k].x + nx * shift)),
                                    ClipperLib::cInt(std::llround(points[k].y + ny * shift))));
        }
        rough.push_back(path);
    }
    return UnionPaths(rough);
}

// A narrow pointed drip: its top reaches up into the numeral so the union
// joins them, its sides curve in to a sharp tip that leans a little.
Path IciclePolygon(Point base, double width, double length, double lean, double rise) {
    const int sideSteps = 6;
    double halfWidth = 0.5 * width;
    Path left, right;
    left.push_back(IntPoint(std::llround(base.x - halfWidth), std::llround(base.y + rise)));
    right.push_back(IntPoint(std::llround(base.x + halfWidth), std::llround(base.y + rise)));
    for (int step = 0; step < sideSteps; ++step) {
        double t = double(step) / sideSteps;
        double half = halfWidth * std::pow(1.0 - t, 1.6);
        double centre = base.x + lean * t * t;
        double y = base.y - length * t;
        left.push_back(IntPoint(std::llround(centre - half), std::llround(y)));
        right.push_back(IntPoint(std::llround(centre + half), std::llround(y)));
    }
    Path icicle = left;
    icicle.push_back(IntPoint(std::llround(base.x + lean), std::llround(base.y - length)));
    for (size_t k = right.size(); k-- > 0;) icicle.push_back(right[k]);
    return icicle;
}

// An icicle of the given size hung at base, if the numeral has room for it:
// nothing else of the numeral may come within margin of it lower than the
// zone below the base (zone, and lengthShare of the icicle's length more),
// and the union must keep the numeral's loops and openings. It is shortened
// until it fits or is too short to be worth hanging.
bool TryHangIcicle(Paths& hung, Point base, double width, double length, double lean, double rise,
                   double zone, double lengthShare, double minLength, double margin, double arcTolerance) {
    int holes = CountHoles(hung);
    for (; length >= minLength; length *= 0.8) {
        Path icicle = IciclePolygon(base, width, length, lean, rise);
        Paths near = ClipPaths(OffsetRound({icicle}, margin, arcTolerance), hung, ClipperLib::ctIntersection);
        double lowest = base.y - zone - lengthShare * length;
        bool clear = true;
        for (const Path& path : near) {
            for (const IntPoint& p : path) clear = clear && double(p.Y) >= lowest;
        }
        if (!clear) continue;
        Paths all = hung;
        all.push_back(icicle);
        Paths joined = UnionPaths(all);
        if (joined.size() != hung.size() || CountHoles(joined) != holes) continue;
        hung = joined;
        return true;
    }
    return false;
}

// Hangs icicles under every nearly level downward-facing stretch of the
// outline: the undersides of the numeral and the top rims of its counters.
// An icicle that would come near any other part of the numeral (a counter's
// floor, the stroke below a hook, a neighbouring icicle) is shortened or
// dropped, so the numeral keeps its shape and its counters stay open. A
// counter whose rim has no level stretch long enough (the slanted roof of a
// 4's, the small upper one of an 8) still gets one drip, from the most
// downward-facing place of its rim that has room for it.
Paths HangIcicles(const Paths& body, Rng& rng, double bodyHeight, int& icicleCount) {
    const double levelNormal = -0.85;  // normal within ~32 degrees of straight down
    const double roofNormal = -0.5;    // a counter's roof: within 60 degrees of down
    const double maxSlope = 0.62;
    const double margin = 0.035 * bodyHeight;
    const double endMargin = 0.05 * bodyHeight;
    const double arcTolerance = 0.0005 * bodyHeight;
    const double minLength = icicleMinLengthShare * bodyHeight;

    struct Site {
        Point base;
        size_t loop;
    };
    std::vector<Site> sites;
    for (size_t loopIndex = 0; loopIndex < body.size(); ++loopIndex) {
        const Path& loop = body[loopIndex];
        size_t n = loop.size();
        std::vector<bool> level(n);
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& a = loop[i];
            const IntPoint& b = loop[(i + 1) % n];
            double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
            double length = std::hypot(dx, dy);
            level[i] = length > 0 && -dx / length < levelNormal;
        }
        size_t start = n;
        for (size_t i = 0; i < n; ++i) {
            if (!level[i]) {
                start = i;
                break;
            }
        }
        if (start == n) continue;
        // Walk each run of level edges and drop sites along it.
        size_t i = 0;
        while (i < n) {
            size_t edge = (start + i) % n;
            if (!level[edge]) {
                ++i;
                continue;
            }
            std::vector<size_t> run;
            while (i < n && level[(start + i) % n]) {
                run.push_back((start + i) % n);
                ++i;
            }
            double runLength = 0.0;
            for (size_t e : run) {
                const IntPoint& a = loop[e];
                const IntPoint& b = loop[(e + 1) % n];
                runLength += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
            }
            double spacing = icicleSpacingShare * bodyHeight;
            double usable = runLength - 2.0 * endMargin;
            if (usable < 0.0) continue;
            double position =
                endMargin +
                std::min(usable, usable > spacing ? UniformIn(rng, 0.1, 0.6) * spacing : 0.5 * usable);
            while (position <= runLength - endMargin) {
                double walked = 0.0;
                for (size_t e : run) {
                    const IntPoint& a = loop[e];
                    const IntPoint& b = loop[(e + 1) % n];
                    double length = std::hypot(double(b.X - a.X), double(b.Y - a.Y));
                    if (walked + length >= position) {
                        double t = (position - walked) / length;
                        sites.push_back(
                            {{a.X + t * double(b.X - a.X), a.Y + t * double(b.Y - a.Y)}, loopIndex});
                        break;
                    }
                    walked += length;
                }
                position += spacing * UniformIn(rng, 0.75, 1.3);
            }
        }
    }

    Paths hung = body;
    std::vector<int> hungOnLoop(body.size(), 0);
    icicleCount = 0;
    for (const Site& site : sites) {
        double width = bodyHeight * UniformIn(rng, 0.05, 0.08);
        double draw = UniformIn(rng, 0.0, 1.0);
        double length = bodyHeight * (0.06 + 0.22 * std::pow(draw, 1.8));
        double lean = width * UniformIn(rng, -0.25, 0.25);
        double rise = maxSlope * 0.5 * width + 0.015 * bodyHeight;
        double zone = maxSlope * (0.5 * width + margin) + 0.012 * bodyHeight;
        if (TryHangIcicle(hung, site.base, width, length, lean, rise, zone, 0.0, minLength, margin,
                          arcTolerance)) {
            ++hungOnLoop[site.loop];
            ++icicleCount;
        }
    }

    for (size_t loopIndex = 0; loopIndex < body.size(); ++loopIndex) {
        const Path& loop = body[loopIndex];
        if (ClipperLib::Orientation(loop) || hungOnLoop[loopIndex] > 0) continue;
        // The roof's edges, those with the most room around them first
        // (farthest from the counter's walls and floor, which the fillet
        // would otherwise melt the drip into); the drip hangs from the
        // middle of one, reaching up as far as the roof slopes.
        struct Roof {
            double room;
            double slope;
            Point middle;
        };
        size_t n = loop.size();
        std::vector<bool> roofEdge(n);
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& a = loop[i];
            const IntPoint& b = loop[(i + 1) % n];
            double length = std::hypot(double(b.X - a.X), double(b.Y - a.Y));
            roofEdge[i] = length > 0 && -double(b.X - a.X) / length < roofNormal;
        }
        std::vector<Roof> roofs;
        for (size_t i = 0; i < n; ++i) {
            if (!roofEdge[i]) continue;
            const IntPoint& a = loop[i];
            const IntPoint& b = loop[(i + 1) % n];
            Point middle = {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)};
            double room = 1e300;
            for (size_t k = 0; k < n; ++k) {
                if (roofEdge[k] || roofEdge[(k + n - 1) % n]) continue;
                room = std::min(room, std::hypot(loop[k].X - middle.x, loop[k].Y - middle.y));
            }
            roofs.push_back({room, std::fabs(double(b.Y - a.Y) / double(b.X - a.X)), middle});
        }
        std::stable_sort(roofs.begin(), roofs.end(),
                         [](const Roof& p, const Roof& q) { return p.room > q.room; });
        double width = bodyHeight * UniformIn(rng, 0.05, 0.07);
        double length = bodyHeight * UniformIn(rng, 0.08, 0.14);
        double lean = width * UniformIn(rng, -0.15, 0.15);
        for (const Roof& roof : roofs) {
            // The roof falls away beside the drip, and a rough roof more
            // steeply than its edge says: only the drip's lower half must
            // keep clear of the rest of the numeral.
            double slope = std::max(roof.slope, maxSlope);
            double rise = slope * 0.5 * width + 0.015 * bodyHeight;
            double reach = 0.5 * width + margin * std::sqrt(1.0 + slope * slope);
            double zone = slope * reach + 0.012 * bodyHeight;
            if (TryHangIcicle(hung, roof.middle, width, length, lean, rise, zone, 0.5,
                              roofIcicleMinLengthShare * bodyHeight, margin, arcTolerance)) {
                ++icicleCount;
                break;
            }
        }
    }
    return hung;
}

// Roughening a tight inner corner can fold the outline over itself, and the
// fillet can close the narrow gap between an icicle and a stroke beside it
// or pinch a speck off a point: either leaves a pinhole or a crumb. A numeral
// is one piece with its own openings: its largest outline and its largest
// holes, as many as the glyph has, are kept, the rest is filled or dropped.
Paths KeepOnePiece(const Paths& loops, int openings) {
    std::vector<size_t> outers, holes;
    for (size_t k = 0; k < loops.size(); ++k) {
        if (loops[k].size() < 3) continue;
        (ClipperLib::Orientation(loops[k]) ? outers : holes).push_back(k);
    }
    auto larger = [&](size_t a, size_t b) {
        return std::fabs(ClipperLib::Area(loops[a])) > std::fabs(ClipperLib::Area(loops[b]));
    };
    std::stable_sort(outers.begin(), outers.end(), larger);
    std::stable_sort(holes.begin(), holes.end(), larger);
    if (outers.size() <= 1 && int(holes.size()) <= openings && outers.size() + holes.size() == loops.size())
        return loops;
    std::vector<bool> kept(loops.size(), false);
    if (!outers.empty()) kept[outers[0]] = true;
    for (size_t k = 0; k < holes.size() && int(k) < openings; ++k) kept[holes[k]] = true;
    Paths piece;
    for (size_t k = 0; k < loops.size(); ++k) {
        if (kept[k]) piece.push_back(loops[k]);
    }
    return UnionPaths(piece);
}

Paths ShapeNumeral(FT_Face face, const char* year, int index, double widthStretch, double bodyHeight,
                   int& icicleCount) {
    char character = year[index];
    std::vector<std::vector<Point>> contours;
    if (!LoadGlyphOutline(face, character, contours)) {
        std::fprintf(stderr, "make_year_mesh: no outline for '%c'\n", character);
        std::exit(1);
    }
    Rng rng{YearSeed(year) * 0x100000001B3ull + uint64_t(index) * 0x9E3779B97F4A7C15ull};
    double tilt = UniformIn(rng, -tiltDegrees, tiltDegrees) * pi / 180.0;
    double lift = UniformIn(rng, -baselineShare, baselineShare) * bodyHeight;
    double arcTolerance = 0.0005 * bodyHeight;

    Paths shape = PlaceGlyph(contours, widthStretch, tilt, lift);
    int openings = CountHoles(shape);
    // Thicken with round joins, then pull back part of it so that the inner
    // corners are rounded as well as the outer ones.
    shape = OffsetRound(shape, (thickenShare + innerRoundShare) * bodyHeight, arcTolerance);
    shape = OffsetRound(shape, -innerRoundShare * bodyHeight, arcTolerance);
    shape = RoughenOutline(shape, rng, roughShare * bodyHeight, bodyHeight);
    shape = HangIcicles(shape, rng, bodyHeight, icicleCount);
    shape = OffsetRound(shape, filletShare * bodyHeight, arcTolerance);
    shape = OffsetRound(shape, -filletShare * bodyHeight, arcTolerance);
    ClipperLib::CleanPolygons(shape, 2.0);
    return KeepOnePiece(shape, openings);
}

// The four numerals side by side, left to right, each with its own seed.
std::vector<Paths> ShapeRow(FT_Face face, const char* year, double widthStretch, double bodyHeight,
                            int& icicles) {
    std::vector<Paths> row;
    double nextLeft = 0.0;
    icicles = 0;
    for (int index = 0; index < yearDigits; ++index) {
        int hung = 0;
        Paths numeral = ShapeNumeral(face, year, index, widthStretch, bodyHeight, hung);
        icicles += hung;
        double minX, minY, maxX, maxY;
        PathBounds(numeral, minX, minY, maxX, maxY);
        numeral = TranslatePaths(numeral, ClipperLib::cInt(std::llround(nextLeft - minX)), 0);
        nextLeft += (maxX - minX) + gapShare * bodyHeight;
        row.push_back(numeral);
    }
    return row;
}

// ---------------------------------------------------------------------------
// Simplification

double TurnAngle(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    double x1 = double(b.X - a.X), y1 = double(b.Y - a.Y);
    double x2 = double(c.X - b.X), y2 = double(c.Y - b.Y);
    double dot = x1 * x2 + y1 * y2;
    double cross = x1 * y2 - y1 * x2;
    return std::fabs(std::atan2(cross, dot));
}

double DistanceToSegment(const IntPoint& p, const IntPoint& a, const IntPoint& b) {
    double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
    double px = double(p.X - a.X), py = double(p.Y - a.Y);
    double lengthSq = dx * dx + dy * dy;
    double t = lengthSq > 0 ? std::clamp((px * dx + py * dy) / lengthSq, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * dx, py - t * dy);
}

// Douglas-Peucker on a closed loop; sharp corners (icicle tips) are always kept.
Path SimplifyLoop(const Path& loop, double tolerance) {
    size_t n = loop.size();
    std::vector<bool> keep(n, false);
    std::vector<size_t> anchors;
    for (size_t i = 0; i < n; ++i) {
        if (TurnAngle(loop[(i + n - 1) % n], loop[i], loop[(i + 1) % n]) > 50.0 * pi / 180.0)
            anchors.push_back(i);
    }
    if (anchors.size() < 2) {
        size_t from = anchors.empty() ? 0 : anchors[0];
        size_t farthest = from;
        double best = -1.0;
        for (size_t i = 0; i < n; ++i) {
            double d = std::hypot(double(loop[i].X - loop[from].X), double(loop[i].Y - loop[from].Y));
            if (d > best) {
                best = d;
                farthest = i;
            }
        }
        anchors = {std::min(from, farthest), std::max(from, farthest)};
    }
    for (size_t a : anchors) keep[a] = true;
    for (size_t k = 0; k < anchors.size(); ++k) {
        size_t first = anchors[k];
        size_t last = anchors[(k + 1) % anchors.size()];
        size_t span = (last + n - first) % n;
        if (span == 0) span = n;
        std::vector<std::pair<size_t, size_t>> stack = {{0, span}};
        while (!stack.empty()) {
            auto [lo, hi] = stack.back();
            stack.pop_back();
            if (hi - lo < 2) continue;
            double worst = -1.0;
            size_t worstAt = lo;
            for (size_t j = lo + 1; j < hi; ++j) {
                double d =
                    DistanceToSegment(loop[(first + j) % n], loop[(first + lo) % n], loop[(first + hi) % n]);
                if (d > worst) {
                    worst = d;
                    worstAt = j;
                }
            }
            if (worst > tolerance) {
                keep[(first + worstAt) % n] = true;
                stack.push_back({lo, worstAt});
                stack.push_back({worstAt, hi});
            }
        }
    }
    Path simple;
    for (size_t i = 0; i < n; ++i) {
        if (keep[i]) simple.push_back(loop[i]);
    }
    return simple;
}

bool SegmentsCross(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d) {
    auto side = [](const IntPoint& p, const IntPoint& q, const IntPoint& r) {
        double v = double(q.X - p.X) * double(r.Y - p.Y) - double(q.Y - p.Y) * double(r.X - p.X);
        return (v > 0) - (v < 0);
    };
    auto within = [](const IntPoint& p, const IntPoint& q, const IntPoint& r) {
        return std::min(p.X, q.X) <= r.X && r.X <= std::max(p.X, q.X) && std::min(p.Y, q.Y) <= r.Y &&
               r.Y <= std::max(p.Y, q.Y);
    };
    int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
    if (s1 != s2 && s3 != s4 && s1 * s2 <= 0 && s3 * s4 <= 0) return true;
    return (s1 == 0 && within(a, b, c)) || (s2 == 0 && within(a, b, d)) || (s3 == 0 && within(c, d, a)) ||
           (s4 == 0 && within(c, d, b));
}

// Which loops of a numeral touch or cross themselves or each other.
std::vector<bool> FindTangledLoops(const Paths& loops) {
    std::vector<bool> tangled(loops.size(), false);
    for (size_t p = 0; p < loops.size(); ++p) {
        for (size_t q = p; q < loops.size(); ++q) {
            size_t np = loops[p].size(), nq = loops[q].size();
            for (size_t i = 0; i < np; ++i) {
                for (size_t j = (p == q ? i + 1 : 0); j < nq; ++j) {
                    if (p == q && (j == i + 1 || (i == 0 && j == np - 1)))
                        continue;  // neighbours share a corner
                    if (SegmentsCross(loops[p][i], loops[p][(i + 1) % np], loops[q][j],
                                      loops[q][(j + 1) % nq]))
                        tangled[p] = tangled[q] = true;
                }
            }
        }
        if (loops[p].size() < 3) tangled[p] = true;
    }
    return tangled;
}

size_t CountEdges(const std::vector<Paths>& numerals) {
    size_t edges = 0;
    for (const Paths& loops : numerals) {
        for (const Path& loop : loops) edges += loop.size();
    }
    return edges;
}

std::vector<Paths> SimplifyAll(const std::vector<Paths>& dense, double tolerance) {
    std::vector<Paths> simple;
    for (const Paths& loops : dense) {
        Paths out;
        for (const Path& loop : loops) out.push_back(SimplifyLoop(loop, tolerance));
        simple.push_back(out);
    }
    return simple;
}

// Picks the coarsest tolerance that stays within the edge budget, then
// refines any loop that the simplification made cross itself or a neighbour.
std::vector<Paths> SimplifyToBudget(const std::vector<Paths>& dense, double bodyHeight) {
    double lo = 1.0, hi = 0.05 * bodyHeight;
    for (int step = 0; step < 60; ++step) {
        double mid = 0.5 * (lo + hi);
        if (CountEdges(SimplifyAll(dense, mid)) > size_t(targetEdgeCount))
            lo = mid;
        else
            hi = mid;
    }
    std::vector<Paths> simple = SimplifyAll(dense, hi);
    for (size_t k = 0; k < simple.size(); ++k) {
        std::vector<double> tolerance(simple[k].size(), hi);
        for (int round = 0; round < 40; ++round) {
            std::vector<bool> tangled = FindTangledLoops(simple[k]);
            if (std::find(tangled.begin(), tangled.end(), true) == tangled.end()) break;
            for (size_t l = 0; l < tangled.size(); ++l) {
                if (tangled[l]) {
                    tolerance[l] *= 0.7;
                    simple[k][l] = SimplifyLoop(dense[k][l], tolerance[l]);
                }
            }
        }
        std::vector<bool> tangled = FindTangledLoops(simple[k]);
        if (std::find(tangled.begin(), tangled.end(), true) != tangled.end()) {
            std::fprintf(stderr, "make_year_mesh: numeral %zu stays tangled\n", k);
            std::exit(1);
        }
    }
    return simple;
}

// ---------------------------------------------------------------------------
// Mesh

struct Mesh {
    std::vector<std::array<int32_t, 6>> faces;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 3>> rowNormals;  // per vertex row, for building faces
};

void AddFace(Mesh& mesh, int a, int b, int c) {
    int32_t first = int32_t(mesh.normals.size());
    mesh.faces.push_back({a, b, c, first, first + 1, first + 2});
    mesh.normals.push_back(mesh.rowNormals[a]);
    mesh.normals.push_back(mesh.rowNormals[b]);
    mesh.normals.push_back(mesh.rowNormals[c]);
}

struct MeshStats {
    int wallTriangles = 0;
    int frontTriangles = 0;
    int backTriangles = 0;
    int creases = 0;
};

// One numeral, laid out as the glyph solid builds it: side walls loop by
// loop, then the front cap, then the back cap. The solid is built on the
// integer outline points (exact as floats), so its normals follow the outline
// itself; positions are then mapped so that x spans exactly -0.5..0.5
// (minX..minX+width) and y is already centred on 0.
// Whether every cap triangle still turns counter-clockwise once its corners
// are the single-precision model positions: a sliver with two corners almost
// on one spot can flip in the rounding. If not, sets crowded to those two
// corners of such a sliver, as cap points (in outline order).
bool CapsKeepTheirWinding(const GlyphShape& shape, double minX, double width,
                          std::pair<unsigned, unsigned>& crowded) {
    const std::vector<float>& cap = shape.capPoints;
    auto Model = [&](unsigned corner, int axis) {
        double value = cap[2 * corner + axis];
        return axis == 0 ? float((value - minX) / width - 0.5) : float(value / width);
    };
    for (size_t t = 0; t < shape.capTriangles.size(); t += 3) {
        unsigned a = shape.capTriangles[t], b = shape.capTriangles[t + 1], c = shape.capTriangles[t + 2];
        float abX = Model(b, 0) - Model(a, 0), abY = Model(b, 1) - Model(a, 1);
        float acX = Model(c, 0) - Model(a, 0), acY = Model(c, 1) - Model(a, 1);
        if (abX * acY - abY * acX > 0.0f) continue;
        auto Apart = [&](unsigned p, unsigned q) {
            return std::hypot(double(cap[2 * p]) - cap[2 * q], double(cap[2 * p + 1]) - cap[2 * q + 1]);
        };
        double ab = Apart(a, b), bc = Apart(b, c), ca = Apart(c, a);
        crowded = ab <= bc && ab <= ca ? std::make_pair(a, b)
                  : bc <= ca           ? std::make_pair(b, c)
                                       : std::make_pair(c, a);
        return false;
    }
    return true;
}

// The outline point at this place in outline order.
const IntPoint& PointAt(const Paths& loops, unsigned point) {
    size_t loop = 0;
    while (point >= loops[loop].size()) point -= unsigned(loops[loop++].size());
    return loops[loop][point];
}

// The loops without the outline point at this place in outline order.
Paths WithoutPoint(const Paths& loops, unsigned point) {
    Paths fewer = loops;
    for (Path& loop : fewer) {
        if (point < loop.size()) {
            loop.erase(loop.begin() + long(point));
            break;
        }
        point -= unsigned(loop.size());
    }
    return fewer;
}

// One numeral, laid out as the glyph solid builds it (see below); false, and
// nothing added, when a cap triangle would flip in single precision (crowded:
// the two outline points too close for it).
bool AppendNumeral(Mesh& mesh, MeshStats& stats, GLUtesselator* tess, const Paths& loops, double minX,
                   double width, std::pair<unsigned, unsigned>& crowded) {
    GlyphShape shape;
    size_t pointCount = 0;
    for (const Path& loop : loops) {
        shape.contours.emplace_back();
        shape.crossings.emplace_back(loop.size(), 0);
        for (const IntPoint& p : loop) {
            if (double(float(p.X)) != double(p.X) || double(float(p.Y)) != double(p.Y)) {
                std::fprintf(stderr, "make_year_mesh: outline point beyond float precision\n");
                std::exit(1);
            }
            shape.contours.back().push_back(float(p.X));
            shape.contours.back().push_back(float(p.Y));
        }
        pointCount += loop.size();
    }
    CapGlyphShape(tess, &shape);
    // A point the tessellator adds means the outline crosses itself; the caps
    // would then gain corners that the walls do not have.
    if (shape.capTriangles.empty() || shape.capPoints.size() != 2 * pointCount) {
        std::fprintf(stderr, "make_year_mesh: cap triangulation failed\n");
        std::exit(1);
    }
    const std::vector<float>& cap = shape.capPoints;
    for (size_t t = 0; t < shape.capTriangles.size(); t += 3) {
        const float* a = &cap[2 * shape.capTriangles[t]];
        const float* b = &cap[2 * shape.capTriangles[t + 1]];
        const float* c = &cap[2 * shape.capTriangles[t + 2]];
        if ((double(b[0]) - a[0]) * (double(c[1]) - a[1]) - (double(b[1]) - a[1]) * (double(c[0]) - a[0]) ==
            0.0) {
            std::fprintf(stderr, "make_year_mesh: degenerate cap triangle\n");
            std::exit(1);
        }
    }
    if (!CapsKeepTheirWinding(shape, minX, width, crowded)) return false;

    GlyphSolid solid;
    BuildGlyphSolid(shape, halfThickness, -halfThickness, &solid);
    int first = int(mesh.vertices.size());
    for (size_t r = 0; r < solid.rows.size(); r += 6) {
        const float* row = &solid.rows[r];
        mesh.vertices.push_back(
            {float((double(row[0]) - minX) / width - 0.5), float(double(row[1]) / width), row[2]});
        mesh.rowNormals.push_back({row[3], row[4], row[5]});
    }
    const std::vector<unsigned>& corners = solid.triangles;
    for (size_t t = 0; t < corners.size(); t += 3)
        AddFace(mesh, first + int(corners[t]), first + int(corners[t + 1]), first + int(corners[t + 2]));
    stats.wallTriangles += int(solid.wallTriangleCount);
    stats.frontTriangles += int(solid.capTriangleCount);
    stats.backTriangles += int(solid.capTriangleCount);
    // Every corner has a pair of wall rows, a crease two.
    size_t wallRows = solid.rows.size() / 6 - 2 * pointCount;
    stats.creases += int(wallRows / 2 - pointCount);
    return true;
}

// ---------------------------------------------------------------------------
// Output

std::string FloatLiteral(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    std::string literal = text;
    if (literal.find_first_of(".e") == std::string::npos) literal += ".0";
    return literal + "f";
}

bool WriteTables(const char* path, const char* year, const Mesh& mesh) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    std::fprintf(file,
                 "// Generated by tools/make_year_mesh; do not edit.\n"
                 "// The mirrored year model \"%s\": %zu triangles (side walls, front cap, back cap\n"
                 "// of each numeral, left to right), %zu positions, %zu per-corner normals.\n"
                 "#include \"scene/year_mesh.h\"\n\n",
                 year, mesh.faces.size(), mesh.vertices.size(), mesh.normals.size());
    std::fprintf(file, "const int yearFaceCount = %zu;\n", mesh.faces.size());
    std::fprintf(file, "const int yearVertexCount = %zu;\n", mesh.vertices.size());
    std::fprintf(file, "const int yearNormalCount = %zu;\n\n", mesh.normals.size());
    std::fprintf(file, "const int32_t yearFaces[%zu][6] = {\n", mesh.faces.size());
    for (const auto& f : mesh.faces)
        std::fprintf(file, "    {%d, %d, %d, %d, %d, %d},\n", f[0], f[1], f[2], f[3], f[4], f[5]);
    std::fprintf(file, "};\n\n");
    auto WriteRows = [&](const char* name, const std::vector<std::array<float, 3>>& rows) {
        std::fprintf(file, "const float %s[%zu][3] = {\n", name, rows.size());
        for (const auto& r : rows)
            std::fprintf(file, "    {%s, %s, %s},\n", FloatLiteral(r[0]).c_str(), FloatLiteral(r[1]).c_str(),
                         FloatLiteral(r[2]).c_str());
        std::fprintf(file, "};\n");
    };
    WriteRows("yearVertices", mesh.vertices);
    std::fprintf(file, "\n");
    WriteRows("yearNormals", mesh.normals);
    return std::fclose(file) == 0;
}

// Four ASCII digits, nothing more.
bool IsYear(const char* text) {
    for (int index = 0; index < yearDigits; ++index) {
        if (text[index] < '0' || text[index] > '9') return false;
    }
    return text[yearDigits] == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 || std::strcmp(argv[1], "--year") != 0 || !IsYear(argv[2])) {
        std::fprintf(stderr,
                     "usage: make_year_mesh --year NNNN <output.cpp> [font.ttf]\n"
                     "  NNNN: the year the model shows, four digits 0-9\n");
        return 2;
    }
    const char* year = argv[2];
    const char* outputPath = argv[3];
    const char* fontPath = argc == 5 ? argv[4] : defaultFontPath;
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath, 0, &face) != 0) {
        std::fprintf(stderr, "make_year_mesh: cannot open font %s\n", fontPath);
        return 1;
    }

    // Every length is a share of the body height: the height of the plain "0".
    std::vector<std::vector<Point>> zero;
    if (!LoadGlyphOutline(face, '0', zero)) {
        std::fprintf(stderr, "make_year_mesh: no outline for '0'\n");
        return 1;
    }
    double low = 1e300, high = -1e300;
    for (const auto& contour : zero) {
        for (const Point& p : contour) {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
    }
    double bodyHeight = (high - low) * unitScale;

    // The numerals are widened until the whole row, icicles included, has
    // the wanted height-to-width ratio; the ratio follows the widening
    // closely, so a few rounds settle it. Where a round hangs other icicles
    // than the one before (a drip that fitted no longer fits), the ratio can
    // jump: more rounds then, and the round nearest the ratio is kept.
    std::vector<Paths> dense, nearest;
    int icicles = 0, nearestIcicles = 0;
    double nearestMiss = 1e300;
    double widthStretch = firstWidthStretch;
    for (int round = 0;; ++round) {
        dense = ShapeRow(face, year, widthStretch, bodyHeight, icicles);
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const Paths& loops : dense) {
            double a, b, c, d;
            PathBounds(loops, a, b, c, d);
            minX = std::min(minX, a);
            minY = std::min(minY, b);
            maxX = std::max(maxX, c);
            maxY = std::max(maxY, d);
        }
        double ratio = (maxY - minY) / (maxX - minX) / targetHeightShare;
        if (round >= settlingRounds && std::fabs(ratio - 1.0) < nearestMiss) {
            nearestMiss = std::fabs(ratio - 1.0);
            nearest = dense;
            nearestIcicles = icicles;
        }
        if (round >= settlingRounds && (nearestMiss <= ratioTolerance || round == lastRound)) {
            dense = nearest;
            icicles = nearestIcicles;
            break;
        }
        widthStretch *= ratio;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::vector<Paths> outlines = SimplifyToBudget(dense, bodyHeight);

    // Centre y exactly: with an even sum of the extremes the centre is an
    // integer, so the extremes map to exactly opposite floats.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Paths& loops : outlines) {
        double a, b, c, d;
        PathBounds(loops, a, b, c, d);
        minX = std::min(minX, a);
        minY = std::min(minY, b);
        maxX = std::max(maxX, c);
        maxY = std::max(maxY, d);
    }
    ClipperLib::cInt factor = (ClipperLib::cInt(minY) + ClipperLib::cInt(maxY)) % 2 == 0 ? 1 : 2;
    ClipperLib::cInt centre = (ClipperLib::cInt(minY) + ClipperLib::cInt(maxY)) * factor / 2;
    for (Paths& loops : outlines) {
        for (Path& loop : loops) {
            for (IntPoint& p : loop) {
                p.X *= factor;
                p.Y = p.Y * factor - centre;
            }
        }
    }
    minX *= double(factor);
    maxX *= double(factor);
    double width = maxX - minX;

    GLUtesselator* tess = NewCapTessellator();
    if (!tess) {
        std::fprintf(stderr, "make_year_mesh: no GLU tessellator\n");
        return 1;
    }
    Mesh mesh;
    MeshStats stats;
    // Of two crowded points the one that does not hold the row's box up is
    // dropped, so the box stays exactly as wide and high.
    double lowY = minY * double(factor) - double(centre), highY = maxY * double(factor) - double(centre);
    auto OnBox = [&](const IntPoint& p) {
        return double(p.X) == minX || double(p.X) == maxX || double(p.Y) == lowY || double(p.Y) == highY;
    };
    for (Paths& loops : outlines) {
        std::pair<unsigned, unsigned> crowded;
        for (int attempt = 0; !AppendNumeral(mesh, stats, tess, loops, minX, width, crowded); ++attempt) {
            if (attempt == maxCrowdedPointsDropped) {
                std::fprintf(stderr, "make_year_mesh: a cap triangle flips in single precision\n");
                return 1;
            }
            loops =
                WithoutPoint(loops, OnBox(PointAt(loops, crowded.second)) ? crowded.first : crowded.second);
        }
    }
    gluDeleteTess(tess);

    if (!WriteTables(outputPath, year, mesh)) {
        std::fprintf(stderr, "make_year_mesh: cannot write %s\n", outputPath);
        return 1;
    }
    float top = float((maxY - minY) * double(factor) / 2.0 / width);
    std::printf("make_year_mesh: %zu faces (%d wall, %d front, %d back), %zu vertices, %zu normals\n",
                mesh.faces.size(), stats.wallTriangles, stats.frontTriangles, stats.backTriangles,
                mesh.vertices.size(), mesh.normals.size());
    std::printf(
        "make_year_mesh: %zu outline edges, %d creases, %d icicles, y from %.9g to %.9g (height %.6g)\n",
        CountEdges(outlines), stats.creases, icicles, double(-top), double(top), double(2 * top));
    return 0;
}
