// Mesh and raster checks of outline glyphs (see glyph_checks.h).
#include "tools/check_glyphs/glyph_checks.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H

#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Arrays compare element by element, so a position can serve as a map key with no tolerance: two
// corners are one vertex only when all three floats are equal.
typedef std::array<float, 3> Position;

}  // namespace

// Visits each triangle once for the totals and the directed edge counts, then judges the edges,
// which can only be done when all are known.
MeshCheck CheckMesh(const GlyphMesh& mesh, float extrusion) {
    MeshCheck check;
    std::map<std::pair<Position, Position>, int> directed;
    const std::vector<float>& v = mesh.vertices;
    // A vertex is six floats, position then normal, so a triangle takes 18. The bound ignores an
    // incomplete tail and leaves an empty mesh with zero counts.
    for (size_t t = 0; t + 18 <= v.size(); t += 18) {
        ++check.triangles;
        const float* tri = &v[t];
        Position p[3];
        for (int k = 0; k < 3; ++k) p[k] = Position{tri[6 * k], tri[6 * k + 1], tri[6 * k + 2]};
        for (int k = 0; k < 3; ++k) ++directed[{p[k], p[(k + 1) % 3]}];

        // The cross product f is as long as twice the triangle's area and points to the side from
        // which the corners run counter-clockwise.
        double ux = double(p[1][0]) - p[0][0], uy = double(p[1][1]) - p[0][1], uz = double(p[1][2]) - p[0][2];
        double wx = double(p[2][0]) - p[0][0], wy = double(p[2][1]) - p[0][1], wz = double(p[2][2]) - p[0][2];
        double fx = uy * wz - uz * wy, fy = uz * wx - ux * wz, fz = ux * wy - uy * wx;
        double length = std::sqrt(fx * fx + fy * fy + fz * fz);
        // Signed volume of the tetrahedron from the origin to this triangle. Over a closed mesh
        // the parts outside cancel and the enclosed volume remains.
        check.volume += (p[0][0] * (double(p[1][1]) * p[2][2] - double(p[1][2]) * p[2][1]) -
                         p[0][1] * (double(p[1][0]) * p[2][2] - double(p[1][2]) * p[2][0]) +
                         p[0][2] * (double(p[1][0]) * p[2][1] - double(p[1][1]) * p[2][0])) /
                        6.0;
        // Must come before the wall test, which divides by length. The triangle's edges are
        // already counted, so it still takes part in the edge checks.
        if (length == 0) {
            ++check.degenerate;
            continue;
        }
        float nz = tri[5];
        bool cap = (nz == 1.0f || nz == -1.0f) && p[0][2] == p[1][2] && p[1][2] == p[2][2];
        if (cap) {
            if (nz > 0) {
                check.frontArea += 0.5 * fz;
                if (fz < 0 || p[0][2] != 0.0f) ++check.capsFacingIn;
            } else {
                // A back cap turned outwards has a negative fz, so subtracting makes its area
                // positive.
                check.backArea -= 0.5 * fz;
                if (fz > 0 || p[0][2] != -extrusion) ++check.capsFacingIn;
            }
            continue;
        }
        // A wall: its vertex normals lie in the x-y plane, close to the face
        // normal (smoothing turns them by at most half the smoothing angle).
        for (int k = 0; k < 3; ++k) {
            double nx = tri[6 * k + 3], ny = tri[6 * k + 4];
            // Cosine of the angle between the two normals; 0.9 allows about 26 degrees.
            double along = (nx * fx + ny * fy) / length;
            if (tri[6 * k + 5] != 0.0f || std::fabs(std::hypot(nx, ny) - 1.0) > 1e-5 || along < 0.9)
                ++check.wallNormalsOff;
        }
    }
    std::map<std::pair<Position, Position>, int> undirected;
    // Both edge tests are needed: two triangles that run along a shared edge in the same direction
    // give it a count of 2, which passes the undirected test but fails here.
    for (const auto& edge : directed) {
        auto reverse = directed.find({edge.first.second, edge.first.first});
        if (edge.second != 1 || reverse == directed.end() || reverse->second != 1) ++check.unpairedEdges;
        auto key = edge.first.first < edge.first.second ? edge.first
                                                        : std::make_pair(edge.first.second, edge.first.first);
        undirected[key] += edge.second;
    }
    for (const auto& edge : undirected)
        if (edge.second != 2) ++check.nonManifoldEdges;
    return check;
}

double RasterisedArea(const char* fontPath, long faceIndex, unsigned codePoint, int ppem) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return -1;
    double area = -1;
    FT_Face face;
    if (!FT_New_Face(library, fontPath, faceIndex, &face)) {
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        // Index 0 means the face lacks the character, and the area then stays -1.
        FT_UInt index = codePoint ? FT_Get_Char_Index(face, codePoint) : 0;
        // Unscaled loading gives whole font units and needs no size set on the face. units_per_EM
        // is tested because the scale divides by it.
        if (index && face->units_per_EM &&
            !FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) &&
            face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline outline;
            const FT_Outline& source = face->glyph->outline;
            if (!FT_Outline_New(library, source.n_points, source.n_contours, &outline)) {
                FT_Outline_Copy(&source, &outline);
                // Font units to 26.6 pixels.
                FT_Fixed scale =
                    static_cast<FT_Fixed>(std::llround(ppem * 64.0 / face->units_per_EM * 65536.0));
                // A 16.16 factor: at 256 ppem and 2048 units per em it is 8.0, so 1000 units
                // become 8000, or 125 pixels.
                FT_Matrix matrix = {scale, 0, 0, scale};
                FT_Outline_Transform(&outline, &matrix);
                FT_BBox box;
                FT_Outline_Get_CBox(&outline, &box);
                // Rounds down to a whole pixel, negatives too (-10 becomes -64), so the shift
                // leaves each pixel's coverage unchanged.
                FT_Pos left = box.xMin & ~63, bottom = box.yMin & ~63;
                FT_Outline_Translate(&outline, -left, -bottom);
                unsigned width = static_cast<unsigned>((box.xMax - left + 63) / 64 + 1);
                unsigned rows = static_cast<unsigned>((box.yMax - bottom + 63) / 64 + 1);
                std::vector<unsigned char> pixels(size_t(width) * rows);
                FT_Bitmap bitmap;
                FT_Bitmap_Init(&bitmap);
                bitmap.width = width;
                bitmap.rows = rows;
                bitmap.pitch = static_cast<int>(width);
                // The vector owns the pixels and the bitmap only borrows them, so the bitmap needs
                // no release.
                bitmap.buffer = pixels.data();
                bitmap.num_grays = 256;
                bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
                area = 0;
                if (outline.n_contours > 0 && !FT_Outline_Get_Bitmap(library, &outline, &bitmap)) {
                    unsigned long sum = 0;
                    for (unsigned char p : pixels) sum += p;
                    // A full pixel is 255: at 256 ppem a sum of 4177920 is 16384 pixels, or 0.25
                    // em^2.
                    area = sum / 255.0 / (double(ppem) * ppem);
                }
                FT_Outline_Done(library, &outline);
            }
        } else if (index) {
            area = 0;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return area;
}

double OutlinePerimeter(const GlyphMesh& mesh) {
    double length = 0;
    for (const auto& c : mesh.contours)
        for (size_t i = 0, n = c.size() / 2; i < n; ++i) {
            // The last point joins back to the first, which closes the contour.
            size_t j = (i + 1) % n;
            length += std::hypot(double(c[2 * j]) - c[2 * i], double(c[2 * j + 1]) - c[2 * i + 1]);
        }
    return length;
}

double AreaTolerance(double perimeter, int ppem) {
    // At 256 ppem a perimeter of 4 em gives 0.00012 + 0.00156, about 0.0017 em^2.
    return 8.0 / (double(ppem) * ppem) + 0.1 * perimeter / ppem;
}

// The outputs are written only on success, so a caller's defaults survive a failure.
bool DescribeFace(const char* fontPath, long faceIndex, std::string* format, bool* variable) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return false;
    FT_Face face;
    bool ok = !FT_New_Face(library, fontPath, faceIndex, &face);
    if (ok) {
        *format = FT_Get_Font_Format(face);
        *variable = FT_HAS_MULTIPLE_MASTERS(face);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}
