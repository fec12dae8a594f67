// Builds a glyph's solid from its resolved shape: walls along every outline
// edge with normals shared at smooth corners and split at hard ones, the
// shape's cap triangles in front and, mirrored, at the back; and the same
// solid laid out as triangle lists or as caps plus one strip per outline.
#include "platform/shared/glyph_solid.h"

#include <cmath>

namespace {

// Edges meeting at a sharper angle than this get separate wall normals.
const double hardEdgeAngleDegrees = 35.0;

// The wall normals at both ends of every edge of contour c: start x, y, end
// x, y per edge. The walls of a curve share averaged normals at its points;
// a corner sharper than hardEdgeAngleDegrees, or one made by a crossing,
// keeps each edge's own normal so it stays crisp under lighting.
void WallEndNormals(const GlyphShape& shape, size_t c, std::vector<float>* ends) {
    const double smoothLimit = std::cos(hardEdgeAngleDegrees * 3.14159265358979323846 / 180.0);
    const std::vector<float>& contour = shape.contours[c];
    const std::vector<unsigned char>& crossings = shape.crossings[c];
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
    ends->resize(4 * n);
    for (size_t i = 0; i < n; ++i) {
        for (int end = 0; end < 2; ++end) {
            // The edge that meets this one at its start or at its end.
            size_t other = end == 0 ? (i + n - 1) % n : (i + 1) % n;
            size_t corner = end == 0 ? i : (i + 1) % n;
            double ex = edgeNormals[2 * i], ey = edgeNormals[2 * i + 1];
            double ox = edgeNormals[2 * other], oy = edgeNormals[2 * other + 1];
            double nx = ex, ny = ey;
            // The sum is the same from either side, so both walls at a
            // smooth point get the very same normal.
            if (!crossings[corner] && ex * ox + ey * oy > smoothLimit) {
                nx = ex + ox;
                ny = ey + oy;
                double length = std::hypot(nx, ny);
                nx /= length;
                ny /= length;
            }
            (*ends)[4 * i + 2 * end] = static_cast<float>(nx);
            (*ends)[4 * i + 2 * end + 1] = static_cast<float>(ny);
        }
    }
}

}  // namespace

void BuildGlyphSolid(const GlyphShape& shape, float frontZ, float backZ, GlyphSolid* solid) {
    std::vector<float>& rows = solid->rows;
    std::vector<unsigned>& triangles = solid->triangles;
    rows.clear();
    triangles.clear();
    auto addRow = [&rows](float x, float y, float z, float nx, float ny, float nz) {
        rows.insert(rows.end(), {x, y, z, nx, ny, nz});
        return static_cast<unsigned>(rows.size() / 6 - 1);
    };
    const bool withWalls = frontZ != backZ;
    if (withWalls) {
        std::vector<float> ends;
        // The front row of the pair each corner's walls meet from the edge
        // before it and from the edge after it; its back row follows it. A
        // smooth corner has one pair for both.
        std::vector<unsigned> inRows, outRows;
        for (size_t c = 0; c < shape.contours.size(); ++c) {
            const std::vector<float>& contour = shape.contours[c];
            size_t n = contour.size() / 2;
            WallEndNormals(shape, c, &ends);
            inRows.resize(n);
            outRows.resize(n);
            for (size_t i = 0; i < n; ++i) {
                float x = contour[2 * i], y = contour[2 * i + 1];
                const float* in = &ends[4 * ((i + n - 1) % n) + 2];
                const float* out = &ends[4 * i];
                inRows[i] = outRows[i] = addRow(x, y, frontZ, in[0], in[1], 0.0f);
                addRow(x, y, backZ, in[0], in[1], 0.0f);
                if (out[0] != in[0] || out[1] != in[1]) {
                    outRows[i] = addRow(x, y, frontZ, out[0], out[1], 0.0f);
                    addRow(x, y, backZ, out[0], out[1], 0.0f);
                }
            }
            for (size_t i = 0; i < n; ++i) {
                size_t j = (i + 1) % n;
                triangles.insert(triangles.end(), {outRows[i], outRows[i] + 1, inRows[j] + 1, outRows[i],
                                                   inRows[j] + 1, inRows[j]});
            }
        }
    }
    solid->wallTriangleCount = triangles.size() / 3;
    solid->capTriangleCount = shape.capTriangles.size() / 3;
    const std::vector<float>& points = shape.capPoints;
    const std::vector<unsigned>& caps = shape.capTriangles;
    unsigned front = static_cast<unsigned>(rows.size() / 6);
    for (size_t p = 0; p + 1 < points.size(); p += 2)
        addRow(points[p], points[p + 1], frontZ, 0.0f, 0.0f, 1.0f);
    for (size_t t = 0; t < caps.size(); t += 3)
        triangles.insert(triangles.end(), {front + caps[t], front + caps[t + 1], front + caps[t + 2]});
    if (!withWalls) return;
    unsigned back = static_cast<unsigned>(rows.size() / 6);
    for (size_t p = 0; p + 1 < points.size(); p += 2)
        addRow(points[p], points[p + 1], backZ, 0.0f, 0.0f, -1.0f);
    for (size_t t = 0; t < caps.size(); t += 3)
        triangles.insert(triangles.end(), {back + caps[t], back + caps[t + 2], back + caps[t + 1]});
}

namespace {

// Appends the rows of triangles first..last of the solid, three per triangle.
void AppendTriangleRows(const GlyphSolid& solid, size_t first, size_t last, std::vector<float>* vertices) {
    for (size_t k = 3 * first; k < 3 * last; ++k) {
        const float* row = &solid.rows[6 * solid.triangles[k]];
        vertices->insert(vertices->end(), row, row + 6);
    }
}

// Appends the front and the back row of the pair that starts at row front.
void AppendRowPair(const GlyphSolid& solid, unsigned front, std::vector<float>* vertices) {
    const float* row = &solid.rows[6 * front];
    vertices->insert(vertices->end(), row, row + 12);
}

}  // namespace

void ExtrudeGlyphShape(const GlyphShape& shape, float extrusion, std::vector<float>* vertices) {
    GlyphSolid solid;
    BuildGlyphSolid(shape, 0.0f, -extrusion, &solid);
    size_t walls = solid.wallTriangleCount, all = solid.triangles.size() / 3;
    vertices->clear();
    vertices->reserve(6 * 3 * all);
    // The caps first, then the walls.
    AppendTriangleRows(solid, walls, all, vertices);
    AppendTriangleRows(solid, 0, walls, vertices);
}

void PrepareGlyphDrawing(const GlyphShape& shape, float extrusion, GlyphDrawing* drawing) {
    const GlyphSolid& solid = drawing->solid;
    BuildGlyphSolid(shape, 0.0f, -extrusion, &drawing->solid);
    size_t walls = solid.wallTriangleCount, all = solid.triangles.size() / 3;
    std::vector<float>& v = drawing->vertices;
    v.clear();
    drawing->strips.clear();
    AppendTriangleRows(solid, walls, all, &v);
    drawing->capVertexCount = v.size() / 6;
    if (walls == 0) return;
    // Each edge's two wall triangles are (out, out back, in back) and (out,
    // in back, in), with "out" the pair leaving its first corner and "in" the
    // pair reaching its second: the strip runs through the pairs in order.
    const std::vector<unsigned>& t = solid.triangles;
    size_t edge = 0;
    for (const auto& contour : shape.contours) {
        size_t n = contour.size() / 2;
        size_t first = v.size() / 6;
        AppendRowPair(solid, t[6 * edge], &v);
        for (size_t i = 0; i < n; ++i, ++edge) {
            unsigned in = t[6 * edge + 5];
            AppendRowPair(solid, in, &v);
            // A hard corner: the next wall starts over with its own normal;
            // the two triangles between the pairs have no area and draw nothing.
            if (i + 1 < n && t[6 * (edge + 1)] != in) AppendRowPair(solid, t[6 * (edge + 1)], &v);
        }
        drawing->strips.emplace_back(first, v.size() / 6 - first);
    }
}
