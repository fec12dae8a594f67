// bake_verse_font: writes the glyph solids of the verse's face for the
// browser build, which has neither FreeType nor a tessellator.
//
// Usage: bake_verse_font <output.solids> [font file]
// The font defaults to Liberation Sans Regular as Debian installs it; the
// output goes to platform/web/fonts/LiberationSans-Regular.solids.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bake_verse_font/verse_font_baker.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <output.solids> [font file]\n", argv[0]);
        return 2;
    }
    const std::string fontPath = argc == 3 ? argv[2] : shippedVerseFontPath;
    BakedFace face;
    std::string error;
    if (!BakeVerseFont(fontPath, 0, verseGlyphDeviation, &face, &error)) {
        std::fprintf(stderr, "bake_verse_font: %s\n", error.c_str());
        return 1;
    }
    std::vector<unsigned char> bytes;
    if (!WriteBakedFace(face, &bytes)) {
        std::fprintf(stderr, "bake_verse_font: a glyph of %s cannot be stored exactly\n", fontPath.c_str());
        return 1;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    written = std::fclose(out) == 0 && written;
    if (!written) {
        std::fprintf(stderr, "bake_verse_font: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes from %s\n", argv[1], bytes.size(), fontPath.c_str());
    return 0;
}
