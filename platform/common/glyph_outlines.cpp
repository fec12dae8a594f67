// Outline glyphs behind the platform seam: a face found by name through
// fontconfig (with Cyrillic coverage), glyph outlines read with FreeType in
// font units, flattened to polylines, capped with the GLU tessellator, walled
// with smooth or hard normals, and recorded into one display list per code.
#include "platform/common/glyph_outlines.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

struct PlatformFont {
    FT_Library library;
    FT_Face face;
    std::string familyName;
};

namespace {

// Bytes 0x80-0xFF of Windows-1251; 0 marks the one unassigned byte (0x98).
const uint16_t cyrillicUpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xF8
};

// Edges meeting at a sharper angle than this get separate wall normals.
const double hardEdgeAngleDegrees = 35.0;
// Bounds the pieces of one Bézier segment, whatever tolerance is asked for.
const int maxCurvePieces = 64;

struct Point {
    double x, y;
};

typedef std::vector<Point> Contour;

struct FlattenState {
    std::vector<Contour> contours;
    Point last;
    double tolerance;   // font units
};

Point ToPoint(const FT_Vector* v) {
    return Point{static_cast<double>(v->x), static_cast<double>(v->y)};
}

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

int CubicToPoint(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
                 void* user) {
    FlattenState* state = static_cast<FlattenState*>(user);
    Point p0 = state->last, p1 = ToPoint(control1), p2 = ToPoint(control2), p3 = ToPoint(to);
    double d1 = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    double d2 = std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
    int pieces = CurvePieces(0.75 * std::max(d1, d2), state->tolerance);
    for (int i = 1; i < pieces; ++i) {
        double t = static_cast<double>(i) / pieces, s = 1 - t;
        double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
        state->contours.back().push_back(
            Point{b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                  b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
    }
    state->last = p3;
    state->contours.back().push_back(p3);
    return 0;
}

double SignedArea(const Contour& contour) {
    double area = 0;
    for (size_t i = 0, n = contour.size(); i < n; ++i) {
        const Point& a = contour[i];
        const Point& b = contour[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return 0.5 * area;
}

// Drops repeated points, the closing repeat of the first point, and points
// that lie exactly on the line through their neighbours (straight runs and
// spikes): they add nothing to the shape and would give the tessellator
// zero-area triangles.
void CleanContour(Contour* contour) {
    auto same = [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; };
    bool changed = true;
    while (changed) {
        changed = false;
        Contour kept;
        for (const Point& p : *contour)
            if (kept.empty() || !same(p, kept.back())) kept.push_back(p);
        while (kept.size() > 1 && same(kept.back(), kept.front())) kept.pop_back();
        // Removing a spike's tip leaves its two sides as repeats, hence the loop.
        for (size_t i = 0; kept.size() >= 3 && i < kept.size();) {
            size_t n = kept.size();
            const Point& prev = kept[(i + n - 1) % n];
            const Point& cur = kept[i];
            const Point& next = kept[(i + 1) % n];
            double cross =
                (cur.x - prev.x) * (next.y - cur.y) - (cur.y - prev.y) * (next.x - cur.x);
            if (cross == 0) {
                kept.erase(kept.begin() + i);
                changed = true;
            } else {
                ++i;
            }
        }
        contour->swap(kept);
        if (contour->size() < 3) break;
    }
    if (contour->size() < 3) contour->clear();
}

struct Box {
    double minX, minY, maxX, maxY;
};

Box BoundingBox(const Contour& contour) {
    Box box{contour[0].x, contour[0].y, contour[0].x, contour[0].y};
    for (const Point& p : contour) {
        box.minX = std::min(box.minX, p.x);
        box.maxX = std::max(box.maxX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

// -1 outside, 0 on the boundary, 1 inside (even-odd over one contour).
int PointInContour(const Point& p, const Contour& contour) {
    bool inside = false;
    for (size_t i = 0, n = contour.size(), j = n - 1; i < n; j = i++) {
        const Point& a = contour[i];
        const Point& b = contour[j];
        double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
            p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y))
            return 0;
        if ((a.y > p.y) != (b.y > p.y)) {
            double crossX = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < crossX) inside = !inside;
        }
    }
    return inside ? 1 : -1;
}

// Contour a lies inside contour b when none of its points is outside b and at
// least one is inside. Overlapping pieces of one letter fail this, so they
// stay outer contours and the non-zero winding rule unites them.
bool ContourInside(const Contour& a, const Box& boxA, const Contour& b, const Box& boxB) {
    if (boxA.minX < boxB.minX || boxA.maxX > boxB.maxX || boxA.minY < boxB.minY ||
        boxA.maxY > boxB.maxY)
        return false;
    bool anyInside = false;
    for (const Point& p : a) {
        int where = PointInContour(p, b);
        if (where < 0) return false;
        if (where > 0) anyInside = true;
    }
    return anyInside;
}

// Orients every contour from its geometry: nested an even number of times
// means an outer contour (counter-clockwise), odd means a hole (clockwise).
void OrientContours(std::vector<Contour>* contours) {
    size_t n = contours->size();
    std::vector<Box> boxes(n);
    std::vector<double> areas(n);
    for (size_t i = 0; i < n; ++i) {
        boxes[i] = BoundingBox((*contours)[i]);
        areas[i] = SignedArea((*contours)[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        int depth = 0;
        for (size_t j = 0; j < n; ++j) {
            if (j != i && std::fabs(areas[j]) > std::fabs(areas[i]) &&
                ContourInside((*contours)[i], boxes[i], (*contours)[j], boxes[j]))
                ++depth;
        }
        bool wantCounterClockwise = depth % 2 == 0;
        if ((areas[i] > 0) != wantCounterClockwise)
            std::reverse((*contours)[i].begin(), (*contours)[i].end());
    }
}

// What the tessellator callbacks fill: cap vertices (the contour points first,
// then any the tessellator had to add) and triangles as index triples.
struct CapState {
    std::vector<float> points;      // x, y pairs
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

void GLAPIENTRY CapCombine(GLdouble coords[3], void*[4], GLfloat[4], void** outData,
                           void* polygonData) {
    CapState* cap = static_cast<CapState*>(polygonData);
    cap->points.push_back(static_cast<float>(coords[0]));
    cap->points.push_back(static_cast<float>(coords[1]));
    *outData = reinterpret_cast<void*>(static_cast<uintptr_t>(cap->points.size() / 2));
}

void GLAPIENTRY CapError(GLenum, void* polygonData) {
    static_cast<CapState*>(polygonData)->failed = true;
}

GLUtesselator* NewCapTessellator() {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return nullptr;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(CapBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(CapEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(CapEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(CapVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(CapCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(CapError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    return tess;
}

void PushVertex(std::vector<float>* out, float x, float y, float z, float nx, float ny, float nz) {
    out->push_back(x);
    out->push_back(y);
    out->push_back(z);
    out->push_back(nx);
    out->push_back(ny);
    out->push_back(nz);
}

// Fills the region inside the contours, front cap then back cap.
void AddCaps(GLUtesselator* tess, const std::vector<std::vector<float>>& contours, float backZ,
             bool withBack, std::vector<float>* out) {
    CapState cap;
    cap.failed = false;
    size_t total = 0;
    for (const auto& contour : contours) total += contour.size() / 2;
    std::vector<GLdouble> coords(total * 3);
    for (const auto& contour : contours)
        cap.points.insert(cap.points.end(), contour.begin(), contour.end());

    gluTessBeginPolygon(tess, &cap);
    size_t index = 0;
    for (const auto& contour : contours) {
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
    if (cap.failed) return;

    size_t triangleCount = cap.triangles.size() / 3;
    for (size_t t = 0; t < triangleCount; ++t) {
        unsigned* tri = &cap.triangles[3 * t];
        const float* a = &cap.points[2 * tri[0]];
        const float* b = &cap.points[2 * tri[1]];
        const float* c = &cap.points[2 * tri[2]];
        double area = (double(b[0]) - a[0]) * (double(c[1]) - a[1]) -
                      (double(b[1]) - a[1]) * (double(c[0]) - a[0]);
        // The tessellator does not promise an order; the front cap faces +z.
        if (area < 0) std::swap(tri[1], tri[2]);
        for (int k = 0; k < 3; ++k) {
            const float* p = &cap.points[2 * tri[k]];
            PushVertex(out, p[0], p[1], 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    if (!withBack) return;
    for (size_t t = 0; t < triangleCount; ++t) {
        const unsigned* tri = &cap.triangles[3 * t];
        for (int k : {0, 2, 1}) {
            const float* p = &cap.points[2 * tri[k]];
            PushVertex(out, p[0], p[1], backZ, 0.0f, 0.0f, -1.0f);
        }
    }
}

// One quad per outline edge between the caps. The walls of a curve share
// averaged normals at its vertices; a corner sharper than hardEdgeAngleDegrees
// keeps each edge's own normal so it stays crisp under lighting.
void AddWalls(const std::vector<std::vector<float>>& contours, float backZ,
              std::vector<float>* out) {
    const double smoothLimit = std::cos(hardEdgeAngleDegrees * 3.14159265358979323846 / 180.0);
    for (const auto& contour : contours) {
        size_t n = contour.size() / 2;
        std::vector<double> edgeNormals(2 * n);
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + 1) % n;
            double dx = double(contour[2 * j]) - contour[2 * i];
            double dy = double(contour[2 * j + 1]) - contour[2 * i + 1];
            double length = std::hypot(dx, dy);
            // Outlines run with the filled side on the left, so outward is right.
            edgeNormals[2 * i] = dy / length;
            edgeNormals[2 * i + 1] = -dx / length;
        }
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + 1) % n;
            float ends[2][2];
            for (int end = 0; end < 2; ++end) {
                // The edge that meets this one at its start or at its end.
                size_t other = end == 0 ? (i + n - 1) % n : j;
                double ex = edgeNormals[2 * i], ey = edgeNormals[2 * i + 1];
                double ox = edgeNormals[2 * other], oy = edgeNormals[2 * other + 1];
                double nx = ex, ny = ey;
                if (ex * ox + ey * oy > smoothLimit) {
                    nx = ex + ox;
                    ny = ey + oy;
                    double length = std::hypot(nx, ny);
                    nx /= length;
                    ny /= length;
                }
                ends[end][0] = static_cast<float>(nx);
                ends[end][1] = static_cast<float>(ny);
            }
            float px = contour[2 * i], py = contour[2 * i + 1];
            float qx = contour[2 * j], qy = contour[2 * j + 1];
            PushVertex(out, px, py, 0.0f, ends[0][0], ends[0][1], 0.0f);
            PushVertex(out, px, py, backZ, ends[0][0], ends[0][1], 0.0f);
            PushVertex(out, qx, qy, backZ, ends[1][0], ends[1][1], 0.0f);
            PushVertex(out, px, py, 0.0f, ends[0][0], ends[0][1], 0.0f);
            PushVertex(out, qx, qy, backZ, ends[1][0], ends[1][1], 0.0f);
            PushVertex(out, qx, qy, 0.0f, ends[1][0], ends[1][1], 0.0f);
        }
    }
}

bool IsControlCode(unsigned char code) {
    return code < 32 || code == 127 || code == 0x98;
}

bool BuildGlyphMeshWith(GLUtesselator* tess, FontHandle font, unsigned char code, float deviation,
                        float extrusion, GlyphMesh* mesh) {
    mesh->vertices.clear();
    mesh->contours.clear();
    mesh->advance = 0;
    mesh->metrics = GlyphMetricsFloat{0, 0, 0, 0, 0, 0};

    FT_Face face = font->face;
    FT_UInt glyphIndex = FT_Get_Char_Index(face, WindowsCyrillicToUnicode(code));
    // Index 0 is the face's "missing glyph" box: a code without a glyph draws nothing.
    if (glyphIndex == 0) return true;
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
        return true;
    const double scale = 1.0 / face->units_per_EM;
    mesh->advance = static_cast<float>(face->glyph->metrics.horiAdvance * scale);
    mesh->metrics.cellIncX = mesh->advance;
    if (IsControlCode(code) || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return true;

    FlattenState state;
    state.last = Point{0, 0};
    state.tolerance = deviation > 0 ? deviation * face->units_per_EM : 1.0;
    FT_Outline_Funcs funcs = {};
    funcs.move_to = MoveToPoint;
    funcs.line_to = LineToPoint;
    funcs.conic_to = ConicToPoint;
    funcs.cubic_to = CubicToPoint;
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &state)) return true;

    for (Contour& contour : state.contours) CleanContour(&contour);
    state.contours.erase(std::remove_if(state.contours.begin(), state.contours.end(),
                                        [](const Contour& c) { return SignedArea(c) == 0; }),
                         state.contours.end());
    if (state.contours.empty()) return true;
    OrientContours(&state.contours);

    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const Contour& contour : state.contours) {
        mesh->contours.emplace_back();
        std::vector<float>& out = mesh->contours.back();
        out.reserve(contour.size() * 2);
        for (const Point& p : contour) {
            float x = static_cast<float>(p.x * scale), y = static_cast<float>(p.y * scale);
            out.push_back(x);
            out.push_back(y);
            if (first) {
                minX = maxX = x;
                minY = maxY = y;
                first = false;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    mesh->metrics.blackBoxX = maxX - minX;
    mesh->metrics.blackBoxY = maxY - minY;
    mesh->metrics.originX = minX;
    mesh->metrics.originY = maxY;

    const float backZ = -extrusion;
    const bool solid = extrusion != 0;
    size_t points = 0;
    for (const auto& contour : mesh->contours) points += contour.size() / 2;
    // Each cap has about one triangle per outline point, each wall two.
    mesh->vertices.reserve(6 * (solid ? 12 : 3) * (points + 2 * mesh->contours.size()));
    AddCaps(tess, mesh->contours, backZ, solid, &mesh->vertices);
    if (solid) AddWalls(mesh->contours, backZ, &mesh->vertices);
    return true;
}

bool FaceCoversCyrillic(FcPattern* pattern) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
    for (FcChar32 c = 0x0410; c <= 0x044F; ++c)
        if (!FcCharSetHasChar(charset, c)) return false;
    return FcCharSetHasChar(charset, 0x0401) && FcCharSetHasChar(charset, 0x0451);
}

// Opens a fontconfig candidate with FreeType; false when it is no scalable
// outline face with a Unicode map.
bool OpenFace(FcPattern* pattern, PlatformFont* font) {
    FcChar8* file = nullptr;
    int index = 0;
    FcBool outline = FcFalse;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return false;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    if (FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline)
        return false;
    if (FT_New_Face(font->library, reinterpret_cast<const char*>(file), index, &font->face))
        return false;
    if (!FT_IS_SCALABLE(font->face) || font->face->units_per_EM == 0 ||
        FT_Select_Charmap(font->face, FT_ENCODING_UNICODE)) {
        FT_Done_Face(font->face);
        font->face = nullptr;
        return false;
    }
    font->familyName = font->face->family_name ? font->face->family_name : "";
    return true;
}

}  // namespace

unsigned WindowsCyrillicToUnicode(unsigned char code) {
    return code < 128 ? code : cyrillicUpperHalf[code - 128];
}

const char* FontFamilyName(FontHandle font) {
    return font ? font->familyName.c_str() : "";
}

FontHandle PlatformCreateFont(const char* faceName) {
    if (!FcInit()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(faceName ? faceName : ""));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The sorted list starts with the best match for the name ("Arial" gives
    // its metric-compatible face) and goes on through its nearest relatives,
    // so the first one with Cyrillic is the closest face that can draw the verse.
    FcFontSet* candidates = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!candidates) return nullptr;

    PlatformFont* font = new PlatformFont{nullptr, nullptr, std::string()};
    if (FT_Init_FreeType(&font->library)) {
        delete font;
        FcFontSetDestroy(candidates);
        return nullptr;
    }
    bool found = false;
    for (int i = 0; i < candidates->nfont && !found; ++i)
        found = FaceCoversCyrillic(candidates->fonts[i]) && OpenFace(candidates->fonts[i], font);
    FcFontSetDestroy(candidates);
    if (!found) {
        FT_Done_FreeType(font->library);
        delete font;
        return nullptr;
    }
    return font;
}

void PlatformDeleteFont(FontHandle font) {
    if (!font) return;
    FT_Done_Face(font->face);
    FT_Done_FreeType(font->library);
    delete font;
}

bool BuildGlyphMesh(FontHandle font, unsigned char code, float deviation, float extrusion,
                    GlyphMesh* mesh) {
    if (!font || !mesh) return false;
    GLUtesselator* tess = NewCapTessellator();
    if (!tess) return false;
    BuildGlyphMeshWith(tess, font, code, deviation, extrusion, mesh);
    gluDeleteTess(tess);
    return true;
}

bool BuildFontOutlineLists(FontHandle font, unsigned first, unsigned count, unsigned listBase,
                           float deviation, float extrusion, GlyphFormat format,
                           GlyphMetricsFloat* metrics) {
    if (!font) return false;
    GLUtesselator* tess = NewCapTessellator();
    if (!tess) return false;
    // Arrays are read when a list is compiled, so the lists keep no pointer to
    // them and one mesh's storage serves every glyph in turn; this records far
    // faster than one call per vertex and touches little fresh memory.
    GlyphMesh mesh;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (unsigned i = 0; i < count; ++i) {
        unsigned code = first + i;
        if (code <= 255) {
            BuildGlyphMeshWith(tess, font, static_cast<unsigned char>(code), deviation, extrusion,
                               &mesh);
        } else {
            mesh.vertices.clear();
            mesh.contours.clear();
            mesh.advance = 0;
            mesh.metrics = GlyphMetricsFloat{0, 0, 0, 0, 0, 0};
        }
        if (metrics) metrics[i] = mesh.metrics;

        glNewList(listBase + i, GL_COMPILE);
        if (format == GlyphFormatPolygons && !mesh.vertices.empty()) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), mesh.vertices.data());
            glNormalPointer(GL_FLOAT, 6 * sizeof(float), mesh.vertices.data() + 3);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.vertices.size() / 6));
        } else if (format == GlyphFormatLines) {
            glDisableClientState(GL_NORMAL_ARRAY);
            for (const auto& contour : mesh.contours) {
                glVertexPointer(2, GL_FLOAT, 0, contour.data());
                glDrawArrays(GL_LINE_LOOP, 0, static_cast<GLsizei>(contour.size() / 2));
            }
        }
        glTranslatef(mesh.advance, 0.0f, 0.0f);
        glEndList();
    }
    gluDeleteTess(tess);
    glPopClientAttrib();
    return true;
}
