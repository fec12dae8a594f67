// Outline glyphs from installed TrueType/OpenType/Type 1 faces: face lookup
// through fontconfig, outlines through FreeType, resolved into closed solids
// (overlapping and self-crossing contours united) whose caps the GLU
// tessellator fills. The geometry is built without GL, so it can be checked
// without a context; BuildFontOutlineLists then records it into display lists
// for the backends, keeping the geometry for the next GL context.
#pragma once

#include <vector>

#include "platform/platform.h"
#include "platform/shared/glyph_lists.h"

struct GlyphMesh {
    // x, y, z, nx, ny, nz per vertex, three vertices per triangle: the front
    // cap (z = 0, normal +z), the back cap (z = -extrusion, normal -z) and the
    // side walls (normals in the x-y plane). Em units.
    std::vector<float> vertices;
    // The resolved outline that the caps and walls were built from: x, y
    // pairs per contour, outer contours counter-clockwise, holes clockwise,
    // none crossing or touching another.
    std::vector<std::vector<float>> contours;
    float advance;
    GlyphMetricsFloat metrics;
};

// The Unicode code point of a Windows-1251 byte; 0 for the unassigned 0x98.
unsigned WindowsCyrillicToUnicode(unsigned char code);

// The family name of the face that a font resolved to, e.g. "Liberation Sans".
const char* FontFamilyName(FontHandle font);

// The file a font was read from, and the face's index in it ("" and 0 for null).
const char* FontFilePath(FontHandle font);
long FontFaceIndex(FontHandle font);

// A font of one face of a font file, without fontconfig (for our tools and
// fixtures); null when it is no scalable face with a Unicode map.
FontHandle OpenFontFile(const char* path, long faceIndex);

// How many glyphs have been resolved from their outlines since start. A
// rebuild of the lists of an unchanged face adds none.
unsigned long ResolvedGlyphCount();

// Drops the kept geometry, so that the next build of lists resolves every
// glyph again (the benchmark measures a first build this way).
void ForgetKeptGlyphs();

// The resolved shape, advance and metrics of a Windows-1251 code, exactly as
// BuildFontOutlineLists records it (for the tool that bakes a face's solids
// for the browser). deviation as for BuildGlyphMesh. False only for a null
// font or glyph, or when GLU cannot make a tessellator.
bool ResolveFontGlyph(FontHandle font, unsigned char code, float deviation, ResolvedGlyph* glyph);

// The glyph of a Windows-1251 code as a closed, extruded triangle mesh.
// deviation: the largest distance of the flattened outline from its curves, em
// units; 0 means one design unit of the face. False only for a null font or a
// null mesh; a code without ink gives an empty mesh that still advances, a
// code without a glyph (or mapped to U+0000) an empty one that advances 0.
bool BuildGlyphMesh(FontHandle font, unsigned char code, float deviation, float extrusion, GlyphMesh* mesh);

// Records list listBase + (c - first) for every code c in first..first+count-1:
// the glyph (filled and extruded, or its outline as line loops) followed by a
// move of the origin by its advance. Needs a current GL context. metrics, when
// not null, receives count records. False when font is null. The geometry is
// kept for the face's file (same path, size and modification time) and the
// deviation, so building the same face again in another context only records.
bool BuildFontOutlineLists(FontHandle font, unsigned first, unsigned count, unsigned listBase,
                           float deviation, float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics);
