// Checks of extruded glyph meshes shared by the glyph tests and the face
// checker: closed and manifold, no zero-area triangles, caps and walls facing
// out, and the front cap's area against the area FreeType's rasteriser fills.
#pragma once

#include <cstddef>
#include <string>

#include "platform/linux/glyph_outlines.h"

struct MeshCheck {
    size_t triangles = 0;
    size_t degenerate = 0;        // triangles of zero area
    size_t nonManifoldEdges = 0;  // undirected edges not in exactly two triangles
    size_t unpairedEdges = 0;     // directed edges whose reverse is not there exactly once
    size_t capsFacingIn = 0;      // cap triangles turned against their normal
    size_t wallNormalsOff = 0;    // wall vertex normals not along their outward face normal
    double frontArea = 0;         // em^2
    double backArea = 0;          // em^2, seen from behind
    double volume = 0;            // signed: positive when the faces point out

    bool ClosedAndOriented() const { return nonManifoldEdges == 0 && unpairedEdges == 0; }
};

// Inspects a mesh made with the given extrusion (walls exist only when it is
// not 0). Positions are compared exactly, as the service emits them.
MeshCheck CheckMesh(const GlyphMesh& mesh, float extrusion);

// The filled area of a code point's glyph as FreeType's anti-aliasing
// rasteriser draws its unhinted outline at ppem pixels per em, in em^2 (the
// exact area covered, up to where overlapping contours share a pixel).
// -1 when the face has no glyph for it or cannot be read.
double RasterisedArea(const char* fontPath, long faceIndex, unsigned codePoint, int ppem);

// The length of a mesh's resolved outline, em.
double OutlinePerimeter(const GlyphMesh& mesh);

// How far a cap's area (em^2) may stray from the rasterised area at ppem: a
// few pixels' worth of anti-aliasing where overlapping contours share pixels,
// and a tenth of a pixel along the outline for the rasteriser's flattening of
// curves (it cuts round dots by about that much).
double AreaTolerance(double perimeter, int ppem);

// The face's font format as FreeType names it ("TrueType", "CFF", "Type 1"),
// and whether it is a variable font; false when it cannot be read.
bool DescribeFace(const char* fontPath, long faceIndex, std::string* format, bool* variable);
