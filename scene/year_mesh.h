// The mirrored year model's mesh: three constant tables built into the
// program (generated into year_mesh_tables.cpp by tools/make_year_mesh).
// A face row is vertex0, vertex1, vertex2, normal0, normal1, normal2; corner j
// of face i always takes normal row 3i + j.
#pragma once

#include <cstdint>

extern const int yearFaceCount;  // rows of yearFaces
extern const int yearVertexCount;
extern const int yearNormalCount;     // == 3 * yearFaceCount
extern const int32_t yearFaces[][6];  // vertex0, vertex1, vertex2, normal0, normal1, normal2
extern const float yearVertices[][3];
extern const float yearNormals[][3];
