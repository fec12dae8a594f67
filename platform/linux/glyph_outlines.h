// Outline glyphs from installed TrueType/OpenType/Type 1 faces: face lookup
// through fontconfig, outlines through FreeType, resolved into closed solids
// (overlapping and self-crossing contours united) whose caps the GLU
// tessellator fills. The geometry is built without GL, so it can be checked
// without a context; BuildFontOutlineLists then records it into display lists
// for the backends, keeping the geometry for the next GL context.
#pragma once

#include <memory>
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

// Asked by PlatformCreateFont first: a font already looked up for this face
// name, or null (the start-up worker sets it); null for none.
typedef FontHandle (*PreparedFontHook)(const char* faceName);
void SetPreparedFontHook(PreparedFontHook hook);

// What PlatformCreateFont looks up when the start-up worker has not already
// done it: the closest face to the name that covers Cyrillic, through
// fontconfig. Null when there is none.
FontHandle FindOutlineFont(const char* faceName);

// A font of one face of a font file, without fontconfig (for our tools and
// fixtures); null when it is no scalable face with a Unicode map.
FontHandle OpenFontFile(const char* path, long faceIndex);

// How many glyphs have been resolved from their outlines since start. A
// rebuild of the lists of an unchanged face adds none.
unsigned long ResolvedGlyphCount();

// Drops the kept geometry, so that the next build of lists resolves every
// glyph again (the benchmark measures a first build this way).
void ForgetKeptGlyphs();

// The geometry of every code of one face's file at one deviation, resolved
// before any list is built (by the start-up worker, startup_work.h).
struct ResolvedFace;
// Resolves all 256 codes of the font without GL. It touches nothing but the
// font and the new geometry, so it may run on another thread while nothing
// else uses this font. Null when the font's file cannot be examined or GLU
// cannot make a tessellator.
std::shared_ptr<ResolvedFace> ResolveWholeFace(FontHandle font, float deviation);
// Makes that geometry the kept one, which BuildFontOutlineLists records from
// for as long as the face's file and the deviation stay the same. False,
// keeping nothing new, when the font's file is no longer the one the
// geometry was resolved from.
bool KeepResolvedFace(const std::shared_ptr<ResolvedFace>& face, FontHandle font);

// Lists recorded ahead in a GL context the program will build its glyphs in
// (the SDL backend's prepared one) while it is still busy elsewhere: every
// code of a resolved face, its lists allocated here (glGenLists), recorded
// at this extrusion and format. contextKey names the current context, which
// is left in the state it was in. BuildFontOutlineLists, called with the
// same key for a font of the face's file as it was then, at the face's
// deviation and this extrusion and format, then records each list as a call
// of one of these. False, keeping nothing, when GL refused them. One set at
// a time: a new one replaces the last.
bool RecordGlyphListsAhead(const void* contextKey, const ResolvedFace& face, float extrusion,
                           GlyphFormat format);
// The lists ahead die with their context: to be called before it is deleted.
void ForgetGlyphListsAhead(const void* contextKey);
// How many lists BuildFontOutlineLists has recorded as calls of lists ahead
// since start (for the tests).
unsigned long GlyphListsCalledAhead();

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
// contextKey names the current context for the lists ahead, if any.
bool BuildFontOutlineLists(FontHandle font, unsigned first, unsigned count, unsigned listBase,
                           float deviation, float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics,
                           const void* contextKey = nullptr);
