// Outline glyphs from installed TrueType/OpenType faces: face lookup through
// fontconfig, outlines through FreeType, caps through the GLU tessellator.
// The geometry is built without GL, so it can be checked without a context;
// BuildFontOutlineLists then records it into display lists for the backends.
#pragma once

#include <vector>

#include "platform/platform.h"

struct GlyphMesh {
    // x, y, z, nx, ny, nz per vertex, three vertices per triangle: the front
    // cap (z = 0, normal +z), the back cap (z = -extrusion, normal -z) and the
    // side walls (normals in the x-y plane). Em units.
    std::vector<float> vertices;
    // The flattened outline that the caps and walls were built from: x, y
    // pairs per contour, outer contours counter-clockwise, holes clockwise.
    std::vector<std::vector<float>> contours;
    float advance;
    GlyphMetricsFloat metrics;
};

// The Unicode code point of a Windows-1251 byte; 0 for the unassigned 0x98.
unsigned WindowsCyrillicToUnicode(unsigned char code);

// The family name of the face that a font resolved to, e.g. "Liberation Sans".
const char* FontFamilyName(FontHandle font);

// The glyph of a Windows-1251 code as a closed, extruded triangle mesh.
// deviation: the largest distance of the flattened outline from its curves, em
// units; 0 means one design unit of the face. False only for a null font or a
// null mesh; a code without ink gives an empty mesh that still advances.
bool BuildGlyphMesh(FontHandle font, unsigned char code, float deviation, float extrusion,
                    GlyphMesh* mesh);

// Records list listBase + (c - first) for every code c in first..first+count-1:
// the glyph (filled and extruded, or its outline as line loops) followed by a
// move of the origin by its advance. Needs a current GL context. metrics, when
// not null, receives count records. False when font is null.
bool BuildFontOutlineLists(FontHandle font, unsigned first, unsigned count, unsigned listBase,
                           float deviation, float extrusion, GlyphFormat format,
                           GlyphMetricsFloat* metrics);
