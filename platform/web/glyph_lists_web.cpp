// Outline glyphs of the page. The browser has no font library and no
// tessellator, so every face name gives the one face the page ships, baked
// at build time from the Linux glyph service (tools/bake_verse_font): the
// solids of Liberation Sans Regular's 256 Windows-1251 codes, fetched once as
// fonts/LiberationSans-Regular.solids. The lists are recorded as the Linux
// service records them (platform/shared/glyph_lists.h), so the page draws the
// very solids the Linux build draws.
#include <vector>

#include "platform/platform.h"
#include "platform/shared/baked_glyphs.h"
#include "platform/shared/data_files.h"
#include "platform/shared/glyph_lists.h"

struct PlatformFont {
    BakedFace face;
};

namespace {

const char bakedFontPath[] = "fonts/LiberationSans-Regular.solids";
// The file is about 100 KB; anything far larger is not ours.
const size_t maxBakedFontBytes = 4 << 20;

// The page has one device context, the canvas's, so the font selected into
// it is kept here rather than in the backend's context record.
FontHandle selectedFont = nullptr;

}  // namespace

FontHandle PlatformCreateFont(const char*) {
    std::vector<unsigned char> bytes;
    if (!ReadRegularFile(bakedFontPath, maxBakedFontBytes, &bytes)) return nullptr;
    PlatformFont* font = new PlatformFont;
    if (!ReadBakedFace(bytes.data(), bytes.size(), &font->face)) {
        delete font;
        return nullptr;
    }
    return font;
}

FontHandle PlatformSelectFont(DcHandle, FontHandle font) {
    FontHandle previous = selectedFont;
    selectedFont = font;
    return previous;
}

void PlatformDeleteFont(FontHandle font) {
    if (!font) return;
    if (selectedFont == font) selectedFont = nullptr;
    delete font;
}

// The solids were resolved at the deviation the verse asks for (one design
// unit); another deviation gets those same solids.
bool PlatformUseFontOutlines(DcHandle, unsigned first, unsigned count, unsigned listBase, float,
                             float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics) {
    if (!selectedFont) return false;
    const std::vector<ResolvedGlyph>& glyphs = selectedFont->face.glyphs;
    RecordGlyphLists(first, count, listBase, extrusion, format, metrics,
                     [&glyphs](unsigned char code) -> const ResolvedGlyph& { return glyphs[code]; });
    return true;
}
