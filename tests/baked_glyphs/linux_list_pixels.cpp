// The Linux glyph service's lists of Liberation Sans Regular, drawn as
// glyph_list_pixels.h draws them, written to the file named first; the web
// lists' test compares its own picture with it. Exits 77 when the font is
// not installed, 1 on any failure.
#include <cstdio>
#include <vector>

#include "platform/linux/glyph_outlines.h"
#include "tests/baked_glyphs/glyph_list_pixels.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output> <font file>\n", argv[0]);
        return 1;
    }
    FontHandle font = OpenFontFile(argv[2], 0);
    if (!font) return 77;
    OffscreenGl gl;
    if (!gl.Ready()) return 1;
    std::vector<GlyphMetricsFloat> polygons(256), lines(256);
    GLuint polygonBase = glGenLists(256), lineBase = glGenLists(256);
    // As scene/verse.cpp asks for them.
    if (!BuildFontOutlineLists(font, 0, 256, polygonBase, 0.0f, 0.2f, GlyphFormatPolygons, polygons.data()) ||
        !BuildFontOutlineLists(font, 0, 256, lineBase, 0.0f, 0.2f, GlyphFormatLines, lines.data()))
        return 1;
    std::vector<unsigned char> picture = DrawGlyphLists(polygonBase, lineBase, polygons.data(), lines.data());
    PlatformDeleteFont(font);
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    bool written = std::fwrite(picture.data(), 1, picture.size(), out) == picture.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
