// Recognises contours that neither cross nor touch by comparing runs of
// edges monotone in x (a glyph has a few dozen; only runs whose boxes overlap
// are compared, edge by edge in one pass along x) and decides nesting by
// point-in-polygon tests. Exact: every test is on the integer grid, in
// 64-bit arithmetic.
#include "platform/linux/apart_contours.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

typedef ClipperLib::IntPoint IntPoint;
typedef ClipperLib::cInt cInt;

// Coordinates below this keep every cross product within 64 bits.
const cInt coordinateBound = cInt(1) << 29;
// More contours or runs than this go to the union, which has no quadratic
// nesting test or comparison of runs.
const size_t maxContours = 64;
const size_t maxChains = 1024;

int Sign(cInt v) { return (v > 0) - (v < 0); }

// Twice the signed area of a, b, c: positive when they turn left.
cInt Cross(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// Drops points on the line through their neighbours (straight runs and
// spikes that turn back), until none is left; the region stays the same.
void DropCollinear(ClipperLib::Path* path) {
    bool dropped = true;
    while (dropped && path->size() >= 3) {
        dropped = false;
        ClipperLib::Path kept;
        kept.reserve(path->size());
        size_t n = path->size();
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& prev = kept.empty() ? (*path)[n - 1] : kept.back();
            if (Cross(prev, (*path)[i], (*path)[(i + 1) % n]) == 0) {
                dropped = true;
                continue;
            }
            kept.push_back((*path)[i]);
        }
        path->swap(kept);
    }
}

// True when point p lies within the box spanned by a and b (p is known to be
// on their line).
bool WithinBox(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

// True when segments p1-p2 and q1-q2 share any point.
bool SegmentsMeet(const IntPoint& p1, const IntPoint& p2, const IntPoint& q1, const IntPoint& q2) {
    int d1 = Sign(Cross(q1, q2, p1)), d2 = Sign(Cross(q1, q2, p2));
    int d3 = Sign(Cross(p1, p2, q1)), d4 = Sign(Cross(p1, p2, q2));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && WithinBox(q1, q2, p1)) || (d2 == 0 && WithinBox(q1, q2, p2)) ||
           (d3 == 0 && WithinBox(p1, p2, q1)) || (d4 == 0 && WithinBox(p1, p2, q2));
}

struct Box {
    cInt minX, maxX, minY, maxY;
};

bool Overlap(const Box& a, const Box& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// A run of consecutive edges of one contour along which x never turns back.
// Such a run cannot cross itself, and its edges' x ranges follow one
// another, so two runs compare in one merge-like pass.
struct Chain {
    unsigned contour, first, count;
    bool backwards;  // x decreases along the contour
    Box box;
};

std::vector<Chain> SplitIntoChains(const ClipperLib::Paths& paths) {
    std::vector<Chain> chains;
    for (unsigned c = 0; c < paths.size(); ++c) {
        const ClipperLib::Path& path = paths[c];
        unsigned n = static_cast<unsigned>(path.size());
        int direction = 0;
        for (unsigned i = 0; i < n; ++i) {
            const IntPoint& a = path[i];
            const IntPoint& b = path[(i + 1) % n];
            int step = Sign(b.X - a.X);
            if (chains.empty() || chains.back().contour != c ||
                (step != 0 && direction != 0 && step != direction)) {
                chains.push_back(Chain{c, i, 0, false, Box{a.X, a.X, a.Y, a.Y}});
                direction = 0;
            }
            Chain& chain = chains.back();
            if (direction == 0 && step != 0) {
                direction = step;
                chain.backwards = step < 0;
            }
            ++chain.count;
            chain.box.minX = std::min(chain.box.minX, b.X);
            chain.box.maxX = std::max(chain.box.maxX, b.X);
            chain.box.minY = std::min(chain.box.minY, b.Y);
            chain.box.maxY = std::max(chain.box.maxY, b.Y);
        }
    }
    return chains;
}

// The k-th edge of a chain in order of increasing x: its index in the contour.
unsigned EdgeAt(const Chain& chain, unsigned k, size_t n) {
    unsigned step = chain.backwards ? chain.count - 1 - k : k;
    return static_cast<unsigned>((chain.first + step) % n);
}

// True when an edge of one chain meets an edge of the other anywhere but at
// the corner that two neighbouring edges of a contour share.
bool ChainsMeet(const ClipperLib::Paths& paths, const Chain& a, const Chain& b) {
    const ClipperLib::Path& p = paths[a.contour];
    const ClipperLib::Path& q = paths[b.contour];
    size_t np = p.size(), nq = q.size();
    unsigned start = 0;
    for (unsigned i = 0; i < a.count; ++i) {
        unsigned e = EdgeAt(a, i, np);
        const IntPoint& p1 = p[e];
        const IntPoint& p2 = p[(e + 1) % np];
        cInt minX = std::min(p1.X, p2.X), maxX = std::max(p1.X, p2.X);
        cInt minY = std::min(p1.Y, p2.Y), maxY = std::max(p1.Y, p2.Y);
        // b's edges ending left of this one end left of a's later edges too.
        while (start < b.count) {
            unsigned f = EdgeAt(b, start, nq);
            if (std::max(q[f].X, q[(f + 1) % nq].X) >= minX) break;
            ++start;
        }
        for (unsigned j = start; j < b.count; ++j) {
            unsigned f = EdgeAt(b, j, nq);
            const IntPoint& q1 = q[f];
            const IntPoint& q2 = q[(f + 1) % nq];
            if (std::min(q1.X, q2.X) > maxX) break;
            if (std::max(q1.Y, q2.Y) < minY || std::min(q1.Y, q2.Y) > maxY) continue;
            if (a.contour == b.contour && ((e + 1) % np == f || (f + 1) % np == e)) continue;
            if (SegmentsMeet(p1, p2, q1, q2)) return true;
        }
    }
    return false;
}

// True when no two edges meet except consecutive ones of a contour at their
// shared corner.
bool EdgesApart(const ClipperLib::Paths& paths) {
    std::vector<Chain> chains = SplitIntoChains(paths);
    if (chains.size() > maxChains) return false;
    for (size_t i = 0; i < chains.size(); ++i)
        for (size_t j = i + 1; j < chains.size(); ++j)
            if (Overlap(chains[i].box, chains[j].box) && ChainsMeet(paths, chains[i], chains[j]))
                return false;
    return true;
}

Box BoxOf(const ClipperLib::Path& path) {
    Box box{path[0].X, path[0].X, path[0].Y, path[0].Y};
    for (const IntPoint& p : path) {
        box.minX = std::min(box.minX, p.X);
        box.maxX = std::max(box.maxX, p.X);
        box.minY = std::min(box.minY, p.Y);
        box.maxY = std::max(box.maxY, p.Y);
    }
    return box;
}

// True when p lies inside the simple polygon: its winding number about p,
// counted exactly (p is never on an edge here).
bool Inside(const IntPoint& p, const ClipperLib::Path& path) {
    int winding = 0;
    size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        const IntPoint& a = path[i];
        const IntPoint& b = path[(i + 1) % n];
        if (a.Y <= p.Y) {
            if (b.Y > p.Y && Cross(a, b, p) > 0) ++winding;
        } else if (b.Y <= p.Y && Cross(a, b, p) < 0) {
            --winding;
        }
    }
    return winding != 0;
}

bool Filled(long winding, bool evenOdd) { return evenOdd ? (winding & 1) != 0 : winding != 0; }

}  // namespace

bool ResolveApartContours(const ClipperLib::Paths& paths, bool evenOdd, ClipperLib::Paths* resolved) {
    if (paths.size() > maxContours) return false;
    resolved->clear();
    for (const ClipperLib::Path& path : paths) {
        bool straight = false;
        size_t n = path.size();
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& p = path[i];
            if (std::llabs(p.X) >= coordinateBound || std::llabs(p.Y) >= coordinateBound) return false;
            straight = straight || Cross(path[(i + n - 1) % n], p, path[(i + 1) % n]) == 0;
        }
        resolved->push_back(path);
        if (straight) {
            DropCollinear(&resolved->back());
            if (resolved->back().size() < 3) resolved->pop_back();  // no area, no ink
        }
    }
    ClipperLib::Paths& contours = *resolved;
    if (!EdgesApart(contours)) return false;

    // Apart contours nest: the winding number just inside one is its own turn
    // plus the turns of all contours around it.
    size_t count = contours.size();
    std::vector<int> turn(count);
    std::vector<Box> boxes(count);
    for (size_t c = 0; c < count; ++c) {
        double area = ClipperLib::Area(contours[c]);
        if (area == 0) return false;
        turn[c] = area > 0 ? 1 : -1;
        boxes[c] = BoxOf(contours[c]);
    }
    std::vector<char> boundary(count);
    for (size_t c = 0; c < count; ++c) {
        long inside = turn[c];
        const IntPoint& probe = contours[c][0];
        for (size_t d = 0; d < count; ++d) {
            if (d == c || probe.X < boxes[d].minX || probe.X > boxes[d].maxX || probe.Y < boxes[d].minY ||
                probe.Y > boxes[d].maxY)
                continue;
            if (Inside(probe, contours[d])) inside += turn[d];
        }
        bool filledInside = Filled(inside, evenOdd);
        boundary[c] = filledInside != Filled(inside - turn[c], evenOdd);
        if (boundary[c] && (turn[c] > 0) != filledInside) ClipperLib::ReversePath(contours[c]);
    }
    // A contour with the same fill on both sides bounds nothing.
    size_t kept = 0;
    for (size_t c = 0; c < count; ++c)
        if (boundary[c]) contours[kept++].swap(contours[c]);
    contours.resize(kept);
    return true;
}
