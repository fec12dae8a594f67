// The codes of a face resolved through the Linux glyph service
// (ResolveFontGlyph, the very function its lists are built from), so the
// baked solids are the ones the Linux build draws.
#include "tools/bake_verse_font/verse_font_baker.h"

#include <fstream>
#include <iterator>

#include "platform/linux/glyph_outlines.h"

const char shippedVerseFontPath[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

bool ReadFontFileBytes(const std::string& path, std::vector<unsigned char>* bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad() && !bytes->empty();
}

bool BakeVerseFont(const std::string& path, long faceIndex, float deviation, BakedFace* face,
                   std::string* error) {
    *face = BakedFace();
    std::vector<unsigned char> bytes;
    if (!ReadFontFileBytes(path, &bytes)) {
        *error = "cannot read " + path;
        return false;
    }
    FontHandle font = OpenFontFile(path.c_str(), faceIndex);
    if (!font) {
        *error = path + " is no scalable face with a Unicode map";
        return false;
    }
    face->sourceSize = bytes.size();
    face->sourceHash = BakedSourceHash(bytes.data(), bytes.size());
    face->deviation = deviation;
    face->glyphs.resize(bakedGlyphCodeCount);
    bool resolved = true;
    for (unsigned code = 0; code < bakedGlyphCodeCount && resolved; ++code)
        resolved = ResolveFontGlyph(font, static_cast<unsigned char>(code), deviation, &face->glyphs[code]);
    PlatformDeleteFont(font);
    if (!resolved) *error = "the glyphs of " + path + " cannot be resolved (no GLU tessellator)";
    return resolved;
}
