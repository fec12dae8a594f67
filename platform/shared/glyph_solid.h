// The solid of one outline glyph from its resolved shape: the filled region
// as simple outlines and holes with its cap triangles, and the extruded solid
// and the drawing arrays built from it. Plain C++ without a font library or a
// tessellator, so a shape resolved once (by the Linux glyph service, or baked
// into a file for the browser) gives the very same solid everywhere.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

struct GlyphShape {
    // The boundary of the filled region, em units, x, y pairs per contour:
    // outer contours counter-clockwise, holes clockwise, no two crossing or
    // touching, no three consecutive points on one line.
    std::vector<std::vector<float>> contours;
    // Per contour point: 1 where the corner was made by two contours (or two
    // parts of one) crossing, so its walls keep separate normals.
    std::vector<std::vector<unsigned char>> crossings;
    // x, y pairs: the contour points in order, then any the tessellator added.
    std::vector<float> capPoints;
    // Counter-clockwise index triples into capPoints, none of zero area
    // unless dropping it would open the solid.
    std::vector<unsigned> capTriangles;
};

// The glyph's solid, the one geometry every layout below is taken from: rows
// of x, y, z, nx, ny, nz and triangles of row indices, counter-clockwise seen
// from outside. The walls come first, contour by contour: each corner has a
// pair of rows (front, then back) that the walls meet from the edge before it,
// then, at a hard corner, a pair for the edge after it; each edge gives two
// triangles. Then the front cap's rows (the cap points, normal +z) and
// triangles, then the back cap's (normal -z). A wall normal is the edge's own
// at a corner sharper than 35 degrees or made by a crossing, else the mean
// of the two edges'. With frontZ equal to backZ the glyph is flat: the front
// cap alone.
struct GlyphSolid {
    std::vector<float> rows;
    std::vector<unsigned> triangles;
    size_t wallTriangleCount = 0;
    size_t capTriangleCount = 0;  // of each cap
};
void BuildGlyphSolid(const GlyphShape& shape, float frontZ, float backZ, GlyphSolid* solid);

// The extruded solid: x, y, z, nx, ny, nz per vertex, three per triangle; the
// front cap at z = 0 facing +z, the back cap at z = -extrusion facing -z (only
// when extrusion is not 0) and the side walls between them facing outward.
void ExtrudeGlyphShape(const GlyphShape& shape, float extrusion, std::vector<float>* vertices);

// The same solid laid out for recording: x, y, z, nx, ny, nz per vertex; the
// caps first as triangles, then the walls of each contour as one triangle
// strip (the front and back copy of each outline point, repeated with the
// next wall's normal at a hard corner), a third of the wall vertices of the
// triangle list.
struct GlyphDrawing {
    std::vector<float> vertices;
    size_t capVertexCount = 0;
    std::vector<std::pair<size_t, size_t>> strips;  // first vertex, count
    GlyphSolid solid;                               // what they were taken from; kept to reuse its storage
};
void PrepareGlyphDrawing(const GlyphShape& shape, float extrusion, GlyphDrawing* drawing);
