// Renders the greeting verse into an 800 x 600 off-screen OSMesa picture the
// way a frame sees it: the scene's projection, camera and light, colour
// material on, after a chosen number of frames. Writes a binary PPM.
//   verse_preview out.ppm [frames] [notequal]
// "notequal" draws with the frame's GL_NOTEQUAL depth test instead of GL_LESS.
#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/glyph_outlines.h"
#include "scene/render_state.h"
#include "scene/verse.h"

// The tool has no window: the font calls on its device context (none) only
// remember the selected font.
namespace {
FontHandle selectedFont = nullptr;
}  // namespace

FontHandle PlatformSelectFont(DcHandle, FontHandle font) {
    FontHandle previous = selectedFont;
    selectedFont = font;
    return previous;
}

bool PlatformUseFontOutlines(DcHandle, unsigned first, unsigned count, unsigned listBase, float deviation,
                             float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics) {
    return BuildFontOutlineLists(selectedFont, first, count, listBase, deviation, extrusion, format, metrics);
}

namespace {

const int width = 800, height = 600;

bool WritePpm(const char* path, const std::vector<unsigned char>& rgba) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int row = height - 1; row >= 0; --row)
        for (int x = 0; x < width; ++x) std::fwrite(&rgba[(row * width + x) * 4], 1, 3, file);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: verse_preview out.ppm [frames] [notequal]\n");
        return 2;
    }
    int frames = argc > 2 ? std::atoi(argv[2]) : 1;
    bool notEqual = argc > 3 && std::strcmp(argv[3], "notequal") == 0;
    std::vector<unsigned char> pixels(width * height * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, width, height)) {
        std::fprintf(stderr, "no OSMesa context\n");
        return 1;
    }
    SetSceneProjection(width, height);

    BuildVerseFont();
    std::printf("face: %s\n", FontFamilyName(selectedFont));
    SetFixedRenderingState();
    glClearColor(0.05f, 0.08f, 0.2f, 1.0f);
    glDepthFunc(notEqual ? GL_NOTEQUAL : GL_LESS);
    for (int frame = 0; frame < frames; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PlaceSceneCamera();
        glPushMatrix();
        DrawVerse();
        glPopMatrix();
    }
    glFinish();
    bool written = WritePpm(argv[1], pixels);
    FreeVerseFont();
    OSMesaDestroyContext(context);
    return written ? 0 : 1;
}
