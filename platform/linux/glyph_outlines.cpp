// Outline glyphs behind the platform seam: a face found by name through
// fontconfig (with Cyrillic coverage), glyph outlines read with FreeType in
// font units and resolved into closed solids (glyph_geometry), one display
// list per code. The geometry of the last face is kept across GL contexts
// while its file stays the same, so a rebuild only records the lists.
#include "platform/linux/glyph_outlines.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/linux/glyph_geometry.h"
#include "platform/shared/glyph_lists.h"

struct PlatformFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string familyName;
    std::string path;
    long faceIndex = 0;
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

// Where the face was read from; the kept geometry belongs to this file.
struct FontFile {
    std::string path;
    long faceIndex = 0;
    uintmax_t size = 0;
    std::filesystem::file_time_type modified;

    bool operator==(const FontFile& other) const {
        return path == other.path && faceIndex == other.faceIndex && size == other.size &&
               modified == other.modified;
    }
};

// One code's resolved geometry and its metrics, as kept between builds.
typedef ResolvedGlyph GlyphRecord;

// The geometry of the last face whose lists were built. The lists die with
// their GL context on every switch of the display mode, the geometry need
// not: while the face's file is the same, a rebuild only records the lists.
struct GlyphCache {
    bool valid = false;
    FontFile file;
    float deviation = 0;
    std::vector<GlyphRecord> glyphs = std::vector<GlyphRecord>(256);
    std::vector<bool> ready = std::vector<bool>(256, false);
};

GlyphCache& KeptGlyphs() {
    static GlyphCache cache;
    return cache;
}

PreparedFontHook preparedFontHook = nullptr;

// The lists recorded ahead in one context, and what they were recorded from.
struct ListsAhead {
    const void* contextKey = nullptr;  // null: none
    GLuint base = 0;
    FontFile file;
    float deviation = 0;
    float extrusion = 0;
    GlyphFormat format = GlyphFormatPolygons;
};

ListsAhead& GetListsAhead() {
    static ListsAhead ahead;
    return ahead;
}

unsigned long glyphListsCalledAhead = 0;

// Counted on the start-up worker's thread as well as the program's.
std::atomic<unsigned long> resolvedGlyphCount{0};

// The file as it is now; false when it cannot be examined.
bool CurrentFontFile(const PlatformFont& font, FontFile* file) {
    std::error_code error;
    file->path = font.path;
    file->faceIndex = font.faceIndex;
    file->size = std::filesystem::file_size(font.path, error);
    if (error) return false;
    file->modified = std::filesystem::last_write_time(font.path, error);
    return !error;
}

bool IsControlCode(unsigned char code) { return code < 32 || code == 127 || code == 0x98; }

// Opens the font's face again when it was closed after its lists were built
// (only needed when geometry has to be resolved once more); false when the
// file no longer gives a usable face.
bool EnsureFaceOpen(PlatformFont* font);

void ResolveGlyph(GLUtesselator* tess, FontHandle font, unsigned char code, float deviation,
                  GlyphRecord* record) {
    *record = GlyphRecord();
    ++resolvedGlyphCount;
    if (!EnsureFaceOpen(font)) return;
    FT_Face face = font->face;
    unsigned codePoint = WindowsCyrillicToUnicode(code);
    // Index 0 is the face's "missing glyph" box, and a face's glyph for U+0000
    // (often a wide blank) is no character: such codes draw nothing and do not move.
    FT_UInt glyphIndex = codePoint == 0 ? 0 : FT_Get_Char_Index(face, codePoint);
    if (glyphIndex == 0) return;
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return;
    const double unitsPerEm = face->units_per_EM;
    record->advance = static_cast<float>(face->glyph->metrics.horiAdvance / unitsPerEm);
    record->metrics.cellIncX = record->advance;
    if (IsControlCode(code) || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;

    double tolerance = deviation > 0 ? deviation * unitsPerEm : 1.0;
    ResolveGlyphShape(tess, face->glyph->outline, unitsPerEm, tolerance, &record->shape);

    bool first = true;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& contour : record->shape.contours) {
        for (size_t i = 0; i < contour.size(); i += 2) {
            float x = contour[i], y = contour[i + 1];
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
    record->metrics.blackBoxX = maxX - minX;
    record->metrics.blackBoxY = maxY - minY;
    record->metrics.originX = minX;
    record->metrics.originY = maxY;
}

// The record of a code from the kept geometry, resolving it on first use.
const GlyphRecord& KeptGlyph(GLUtesselator* tess, FontHandle font, unsigned char code, float deviation,
                             bool keep, GlyphRecord* scratch) {
    if (!keep) {
        ResolveGlyph(tess, font, code, deviation, scratch);
        return *scratch;
    }
    GlyphCache& cache = KeptGlyphs();
    if (!cache.ready[code]) {
        ResolveGlyph(tess, font, code, deviation, &cache.glyphs[code]);
        cache.ready[code] = true;
    }
    return cache.glyphs[code];
}

// Makes the kept geometry that of this face's file as it is now; false when
// the file cannot be examined, and nothing is kept then.
bool PrepareKeptGlyphs(const PlatformFont& font, float deviation) {
    FontFile file;
    GlyphCache& cache = KeptGlyphs();
    if (!CurrentFontFile(font, &file)) {
        cache = GlyphCache();
        return false;
    }
    if (!cache.valid || !(cache.file == file) || cache.deviation != deviation) {
        cache = GlyphCache();
        cache.valid = true;
        cache.file = file;
        cache.deviation = deviation;
    }
    return true;
}

bool FaceCoversCyrillic(FcPattern* pattern) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
    for (FcChar32 c = 0x0410; c <= 0x044F; ++c)
        if (!FcCharSetHasChar(charset, c)) return false;
    return FcCharSetHasChar(charset, 0x0401) && FcCharSetHasChar(charset, 0x0451);
}

// Opens a face of a file with FreeType into font; false when it is no
// scalable outline face with a Unicode map.
bool OpenFaceFile(const char* path, long index, PlatformFont* font) {
    if (FT_New_Face(font->library, path, index, &font->face)) return false;
    if (!FT_IS_SCALABLE(font->face) || font->face->units_per_EM == 0 ||
        FT_Select_Charmap(font->face, FT_ENCODING_UNICODE)) {
        FT_Done_Face(font->face);
        font->face = nullptr;
        return false;
    }
    font->familyName = font->face->family_name ? font->face->family_name : "";
    font->path = path;
    font->faceIndex = index;
    return true;
}

bool EnsureFaceOpen(PlatformFont* font) {
    if (font->face) return true;
    if (!font->library && FT_Init_FreeType(&font->library)) {
        font->library = nullptr;
        return false;
    }
    const std::string path = font->path;  // OpenFaceFile writes it anew
    return OpenFaceFile(path.c_str(), font->faceIndex, font);
}

// The face and its FreeType instance, given back once every glyph of the face
// is in the kept geometry: the lists of this context and of every later one
// are recorded from that, and the face would hold its tables and the mapped
// file for the rest of the run.
void CloseFace(PlatformFont* font) {
    if (font->face) FT_Done_Face(font->face);
    if (font->library) FT_Done_FreeType(font->library);
    font->face = nullptr;
    font->library = nullptr;
}

// Opens a fontconfig candidate with FreeType.
bool OpenFace(FcPattern* pattern, PlatformFont* font) {
    FcChar8* file = nullptr;
    int index = 0;
    FcBool outline = FcFalse;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return false;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    if (FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) return false;
    return OpenFaceFile(reinterpret_cast<const char*>(file), index, font);
}

// A font without a face, with FreeType started; null when FreeType fails.
PlatformFont* NewFont() {
    PlatformFont* font = new PlatformFont;
    if (FT_Init_FreeType(&font->library)) {
        delete font;
        return nullptr;
    }
    return font;
}

}  // namespace

struct ResolvedFace {
    GlyphCache cache;
};

namespace {

// Whether the lists ahead hold what BuildFontOutlineLists is about to record
// from the kept geometry (already made that of the font's file as it is now).
bool ListsAheadHold(const void* contextKey, unsigned first, unsigned count, float deviation, float extrusion,
                    GlyphFormat format) {
    const ListsAhead& ahead = GetListsAhead();
    const GlyphCache& kept = KeptGlyphs();
    return contextKey && ahead.contextKey == contextKey && kept.valid && ahead.file == kept.file &&
           ahead.deviation == deviation && kept.deviation == deviation && ahead.extrusion == extrusion &&
           ahead.format == format && count <= kept.glyphs.size() && first <= kept.glyphs.size() - count;
}

// Records each list as a call of the list ahead of its code, which draws and
// moves exactly as the list recorded from the geometry would.
void CallListsAhead(unsigned first, unsigned count, unsigned listBase, GlyphMetricsFloat* metrics,
                    const std::function<const ResolvedGlyph&(unsigned char code)>& glyphOf) {
    const GLuint base = GetListsAhead().base;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned code = first + i;
        const ResolvedGlyph& record = glyphOf(static_cast<unsigned char>(code));
        if (metrics) metrics[i] = record.metrics;
        glNewList(listBase + i, GL_COMPILE);
        glCallList(base + code);
        glEndList();
    }
    glyphListsCalledAhead += count;
}

}  // namespace

unsigned WindowsCyrillicToUnicode(unsigned char code) {
    return code < 128 ? code : cyrillicUpperHalf[code - 128];
}

const char* FontFamilyName(FontHandle font) { return font ? font->familyName.c_str() : ""; }

const char* FontFilePath(FontHandle font) { return font ? font->path.c_str() : ""; }

long FontFaceIndex(FontHandle font) { return font ? font->faceIndex : 0; }

FontHandle PlatformCreateFont(const char* faceName) {
    if (preparedFontHook) {
        if (FontHandle prepared = preparedFontHook(faceName)) return prepared;
    }
    return FindOutlineFont(faceName);
}

void SetPreparedFontHook(PreparedFontHook hook) { preparedFontHook = hook; }

FontHandle FindOutlineFont(const char* faceName) {
    if (!FcInit()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName ? faceName : ""));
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

    PlatformFont* font = NewFont();
    bool found = false;
    for (int i = 0; font && i < candidates->nfont && !found; ++i)
        found = FaceCoversCyrillic(candidates->fonts[i]) && OpenFace(candidates->fonts[i], font);
    FcFontSetDestroy(candidates);
    if (font && !found) {
        PlatformDeleteFont(font);
        return nullptr;
    }
    return font;
}

FontHandle OpenFontFile(const char* path, long faceIndex) {
    if (!path) return nullptr;
    PlatformFont* font = NewFont();
    if (font && !OpenFaceFile(path, faceIndex, font)) {
        PlatformDeleteFont(font);
        return nullptr;
    }
    return font;
}

void PlatformDeleteFont(FontHandle font) {
    if (!font) return;
    CloseFace(font);
    delete font;
}

unsigned long ResolvedGlyphCount() { return resolvedGlyphCount; }

void ForgetKeptGlyphs() { KeptGlyphs() = GlyphCache(); }

std::shared_ptr<ResolvedFace> ResolveWholeFace(FontHandle font, float deviation) {
    if (!font) return nullptr;
    auto face = std::make_shared<ResolvedFace>();
    GlyphCache& cache = face->cache;
    if (!CurrentFontFile(*font, &cache.file)) return nullptr;
    GLUtesselator* tess = NewCapTessellator();
    if (!tess) return nullptr;
    cache.valid = true;
    cache.deviation = deviation;
    for (unsigned code = 0; code < cache.glyphs.size(); ++code) {
        ResolveGlyph(tess, font, static_cast<unsigned char>(code), deviation, &cache.glyphs[code]);
        cache.ready[code] = true;
    }
    gluDeleteTess(tess);
    return face;
}

bool KeepResolvedFace(const std::shared_ptr<ResolvedFace>& face, FontHandle font) {
    FontFile now;
    if (!face || !font || !CurrentFontFile(*font, &now) || !(now == face->cache.file)) return false;
    KeptGlyphs() = std::move(face->cache);
    return true;
}

bool RecordGlyphListsAhead(const void* contextKey, const ResolvedFace& face, float extrusion,
                           GlyphFormat format) {
    ListsAhead& ahead = GetListsAhead();
    ahead = ListsAhead();
    const GlyphCache& glyphs = face.cache;
    const GLsizei count = static_cast<GLsizei>(glyphs.glyphs.size());
    if (!contextKey || !glyphs.valid) return false;
    // An error from before is not this recording's. One raised by it (GL ran
    // out of memory) drops the lists, and is cleared too: the program's own
    // calls find the context as it was.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLuint base = glGenLists(count);
    if (base == 0) return false;
    RecordGlyphLists(0, static_cast<unsigned>(count), base, extrusion, format, nullptr,
                     [&](unsigned char code) -> const ResolvedGlyph& { return glyphs.glyphs[code]; });
    bool refused = false;
    while (glGetError() != GL_NO_ERROR) refused = true;
    if (refused) {
        glDeleteLists(base, count);
        while (glGetError() != GL_NO_ERROR) {
        }
        return false;
    }
    ahead.contextKey = contextKey;
    ahead.base = base;
    ahead.file = glyphs.file;
    ahead.deviation = glyphs.deviation;
    ahead.extrusion = extrusion;
    ahead.format = format;
    return true;
}

void ForgetGlyphListsAhead(const void* contextKey) {
    if (contextKey && GetListsAhead().contextKey == contextKey) GetListsAhead() = ListsAhead();
}

unsigned long GlyphListsCalledAhead() { return glyphListsCalledAhead; }

bool ResolveFontGlyph(FontHandle font, unsigned char code, float deviation, ResolvedGlyph* glyph) {
    if (!font || !glyph) return false;
    GLUtesselator* tess = NewCapTessellator();
    if (!tess) return false;
    ResolveGlyph(tess, font, code, deviation, glyph);
    gluDeleteTess(tess);
    return true;
}

bool BuildGlyphMesh(FontHandle font, unsigned char code, float deviation, float extrusion, GlyphMesh* mesh) {
    if (!mesh) return false;
    GlyphRecord record;
    if (!ResolveFontGlyph(font, code, deviation, &record)) return false;
    ExtrudeGlyphShape(record.shape, extrusion, &mesh->vertices);
    mesh->contours = record.shape.contours;
    mesh->advance = record.advance;
    mesh->metrics = record.metrics;
    return true;
}

bool BuildFontOutlineLists(FontHandle font, unsigned first, unsigned count, unsigned listBase,
                           float deviation, float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics,
                           const void* contextKey) {
    if (!font) return false;
    GLUtesselator* tess = NewCapTessellator();
    if (!tess) return false;
    const bool keep = PrepareKeptGlyphs(*font, deviation);
    GlyphRecord scratch;
    auto glyphOf = [&](unsigned char code) -> const ResolvedGlyph& {
        return KeptGlyph(tess, font, code, deviation, keep, &scratch);
    };
    if (keep && ListsAheadHold(contextKey, first, count, deviation, extrusion, format)) {
        CallListsAhead(first, count, listBase, metrics, glyphOf);
    } else {
        RecordGlyphLists(first, count, listBase, extrusion, format, metrics, glyphOf);
    }
    gluDeleteTess(tess);
    const std::vector<bool>& ready = KeptGlyphs().ready;
    if (keep && std::find(ready.begin(), ready.end(), false) == ready.end()) CloseFace(font);
    return true;
}
